// Debian's chromium through playwright-core, headless: a profile is a browser context, a second
// page a tab of it.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";

import { kChromium, launchChromium } from "../helpers.mjs";
import { EnginePage, kSize } from "./page.mjs";

export const missing = () => (existsSync(kChromium) ? "" : `${kChromium} is not installed`);

class ChromiumPage extends EnginePage {
  constructor(engine, context, page) {
    super();
    Object.assign(this, { engine, context, page });
    page.on("console", (m) => {
      if (m.type() === "error" || m.type() === "warning") engine.complaints.push(`${m.type()}: ${m.text()}`);
    });
    page.on("pageerror", (e) => engine.complaints.push(`page error: ${e.message}`));
  }

  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }
  pressKey(key) { return this.page.keyboard.press(key); }
  clickAt(selector) { return this.page.click(selector); }
  reload() { return this.page.reload(); }
  front() { return this.page.bringToFront(); }
  screenshot(options) { return this.page.screenshot(options); }

  // Playwright types what the US layout lacks as text alone, which a canvas never gets: those
  // go as the key events an input method sends, with no key code.
  async type(text) {
    for (const c of text) {
      if (c >= " " && c <= "~") {
        await this.page.keyboard.type(c);
        continue;
      }
      this.session ??= await this.context.newCDPSession(this.page);
      await this.session.send("Input.dispatchKeyEvent", { type: "keyDown", key: c, text: c, unmodifiedText: c });
      await this.session.send("Input.dispatchKeyEvent", { type: "keyUp", key: c });
    }
  }

  async saved() {
    const [download] = await Promise.all([this.page.waitForEvent("download"), this.page.click("#save")]);
    const file = join(this.engine.scratch, "saved-DATA.BLS");
    await download.saveAs(file);
    return readFileSync(file);
  }

  async upload(file) {
    const [chooser] = await Promise.all([this.page.waitForEvent("filechooser"), this.page.click("#load")]);
    await chooser.setFiles(file);
  }

  async another() {
    const page = new ChromiumPage(this.engine, this.context, await this.context.newPage());
    await page.page.goto(this.engine.url);
    return page;
  }

  close() { return this.context.close(); }
}

export async function launch({ url, scratch }) {
  const browser = await launchChromium();
  return {
    name: "chromium", url, scratch, complaints: [],
    async open(size = kSize) {
      const context = await browser.newContext({ viewport: size, acceptDownloads: true });
      const page = new ChromiumPage(this, context, await context.newPage());
      await page.page.goto(url);
      return page;
    },
    close: () => browser.close(),
  };
}
