// Debian's firefox-esr through WebDriver BiDi (puppeteer-core), with a window on a display of
// its own: a profile is a user context (its downloads in a folder of its own), a second page a
// tab of it.
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import puppeteer from "puppeteer-core";

import { startDisplay } from "./display.mjs";
import { downloaded, EnginePage, kSize } from "./page.mjs";

const kFirefox = process.env.BLOXEN_FIREFOX || "/usr/bin/firefox-esr";
export const missing = () => (existsSync(kFirefox) ? "" : `${kFirefox} is not installed`);

class FirefoxPage extends EnginePage {
  constructor(engine, context, page, downloads) {
    super();
    Object.assign(this, { engine, context, page, downloads });
    page.on("console", (m) => {
      if (m.type() === "error" || m.type() === "warn") engine.complaints.push(`${m.type()}: ${m.text()}`);
    });
    page.on("pageerror", (e) => engine.complaints.push(`page error: ${e.message}`));
  }

  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }
  // BiDi names Space by the character it types.
  pressKey(key) { return this.page.keyboard.press(key === "Space" ? " " : key); }
  type(text) { return this.page.keyboard.type(text); }
  clickAt(selector) { return this.page.click(selector); }
  reload() { return this.page.reload(); }
  front() { return this.page.bringToFront(); }
  screenshot(options) { return this.page.screenshot(options); }

  async saved() {
    for (const f of readdirSync(this.downloads)) rmSync(join(this.downloads, f));
    await this.page.click("#save");
    return downloaded(this.downloads, "DATA.BLS", readdirSync, readFileSync);
  }

  async upload(file) {
    const [chooser] = await Promise.all([this.page.waitForFileChooser(), this.page.click("#load")]);
    await chooser.accept([file]);
  }

  async another() {
    const page = new FirefoxPage(this.engine, this.context, await this.context.newPage(), this.downloads);
    page.size = this.size;
    await page.page.setViewport(this.size);
    await page.page.goto(this.engine.url);
    return page;
  }

  close() { return this.context.close(); }
}

export async function launch({ url, scratch }) {
  const x = await startDisplay();
  const browser = await puppeteer.launch({
    browser: "firefox", executablePath: kFirefox, headless: false,
    env: { ...process.env, DISPLAY: x.display },
  });
  return {
    name: "firefox", url, scratch, complaints: [],
    async open(size = kSize) {
      const downloads = mkdtempSync(join(scratch, "firefox-downloads-"));
      const context = await browser.createBrowserContext({
        downloadBehavior: { policy: "allow", downloadPath: downloads },
      });
      const page = new FirefoxPage(this, context, await context.newPage(), downloads);
      page.size = size;
      await page.page.setViewport(size);
      await page.page.goto(url);
      return page;
    },
    async close() {
      await browser.close();
      x.stop();
    },
  };
}
