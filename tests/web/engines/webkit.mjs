// Debian's WebKitGTK: its MiniBrowser through WebKitWebDriver (selenium-webdriver) on a free
// port, with a window on a display of its own. A profile is a session of its own; a second
// page is a second window of it (a tab in the background would not be drawn). Downloads go to
// the driver's home folder.
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Builder, By, Key } from "selenium-webdriver";

import { freePort, startDisplay, stopChild } from "./display.mjs";
import { downloaded, EnginePage, kSize } from "./page.mjs";

const kDriver = "/usr/bin/WebKitWebDriver";
const kMiniBrowser = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
export const missing = () => [kDriver, kMiniBrowser].filter((f) => !existsSync(f))
  .map((f) => `${f} is not installed`).join("; ");

const kKeys = {
  ArrowUp: Key.ARROW_UP, ArrowDown: Key.ARROW_DOWN, ArrowLeft: Key.ARROW_LEFT,
  ArrowRight: Key.ARROW_RIGHT, Space: Key.SPACE, Enter: Key.ENTER, Escape: Key.ESCAPE,
  Tab: Key.TAB, Backspace: Key.BACK_SPACE,
};

class WebKitPage extends EnginePage {
  constructor(engine, driver, handle) {
    super();
    Object.assign(this, { engine, driver, handle });
  }

  // Every call goes to this page's window, whichever the driver had.
  async here() {
    if (this.engine.current.get(this.driver) !== this.handle) {
      await this.driver.switchTo().window(this.handle);
      this.engine.current.set(this.driver, this.handle);
    }
    return this.driver;
  }

  async evaluate(fn, arg) {
    return (await this.here()).executeScript(`return (${fn}).apply(null, arguments);`,
                                             ...(arg === undefined ? [] : [arg]));
  }

  async keys(...keys) {
    const actions = (await this.here()).actions();
    for (const k of keys) actions.keyDown(kKeys[k] || k).keyUp(kKeys[k] || k);
    await actions.perform();
  }

  pressKey(key) { return this.keys(key); }
  type(text) { return this.keys(...text); }
  async clickAt(selector) { await (await this.here()).findElement(By.css(selector)).click(); }
  async reload() { await (await this.here()).navigate().refresh(); }
  async front() { await this.here(); }

  async screenshot({ path }) {
    writeFileSync(path, Buffer.from(await (await this.here()).takeScreenshot(), "base64"));
  }

  async saved() {
    const home = this.engine.home;
    for (const f of readdirSync(home)) if (/^DATA.*\.BLS/.test(f)) rmSync(join(home, f));
    await this.click("#save");
    return downloaded(home, "DATA.BLS", readdirSync, readFileSync);
  }

  // The driver hands a file to a file input, hidden or not.
  async upload(file) {
    await (await this.here()).findElement(By.id("file")).sendKeys(file);
  }

  async another() {
    const driver = await this.here();
    await driver.switchTo().newWindow("window");
    const page = new WebKitPage(this.engine, driver, await driver.getWindowHandle());
    this.engine.current.set(driver, page.handle);
    await page.resize(this.size);
    await driver.get(this.engine.url);
    return page;
  }

  // The window so large that the page gets `size`: the MiniBrowser's own bars take the rest.
  async resize(size) {
    this.size = size;
    const driver = await this.here();
    await driver.manage().window().setRect(size);
    const inner = await this.evaluate(() => [innerWidth, innerHeight]);
    await driver.manage().window().setRect({ width: 2 * size.width - inner[0],
                                             height: 2 * size.height - inner[1] });
  }

  async close() {
    this.engine.sessions = this.engine.sessions.filter((s) => s !== this.driver);
    await this.driver.quit();
  }
}

export async function launch({ url, scratch }) {
  const x = await startDisplay();
  const port = await freePort();
  const home = join(scratch, "webkit-home");
  mkdirSync(home, { recursive: true });
  const driver = spawn(kDriver, [`--port=${port}`, "--host=127.0.0.1"], {
    env: { ...process.env, DISPLAY: x.display, HOME: home }, stdio: ["ignore", "ignore", "pipe"],
  });
  // The MiniBrowser needs no session bus, and says each time that it found none.
  driver.stderr.on("data", (d) => {
    for (const line of String(d).split("\n")) if (line.trim() && !/D-Bus/.test(line)) console.error(line);
  });
  const stopDriver = stopChild(driver);
  const server = `http://127.0.0.1:${port}`;
  for (let i = 0; ; ++i) {
    try {
      if ((await fetch(`${server}/status`)).ok) break;
    } catch (error) {
      if (i > 100) throw new Error(`WebKitWebDriver did not answer on port ${port}: ${error.message}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return {
    name: "webkit", url, scratch, home, complaints: [], current: new Map(), sessions: [],
    async open(size = kSize) {
      const session = await new Builder().usingServer(server).withCapabilities({
        browserName: "MiniBrowser",
        "webkitgtk:browserOptions": { binary: kMiniBrowser, args: ["--automation"] },
      }).build();
      this.sessions.push(session);
      const page = new WebKitPage(this, session, await session.getWindowHandle());
      this.current.set(session, page.handle);
      await page.resize(size);
      await session.get(url);
      return page;
    },
    async close() {
      for (const session of this.sessions) await session.quit().catch(() => {});
      stopDriver();
      x.stop();
    },
  };
}
