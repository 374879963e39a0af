// What every engine's page offers the steps, whatever drives it; each adapter adds the few
// calls its driver makes differently. The waits poll the page, so they need nothing of a
// driver's own.
export const kSize = { width: 1400, height: 1100 };

export class EnginePage {
  waitForTimeout(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
  }

  async waitForFunction(fn, arg, { timeout = 5000 } = {}) {
    const end = Date.now() + timeout;
    while (!(await this.evaluate(fn, arg))) {
      if (Date.now() > end) throw new Error(`no ${fn} within ${timeout} ms`);
      await this.waitForTimeout(30);
    }
  }

  // A click where the control stands once the browser has drawn the page's last change (a
  // question shown, a note): WebKit on a busy machine draws late.
  async click(selector) {
    await this.evaluate(() => new Promise((resolve) => {
      requestAnimationFrame(() => requestAnimationFrame(resolve));
      setTimeout(resolve, 200);
    }));
    await this.clickAt(selector);
  }

  // A key by its Playwright name ("ArrowDown", "Space", "/"), then a moment for the game to
  // draw what it did.
  async press(key) {
    await this.pressKey(key);
    await this.waitForTimeout(60);
  }
}

// Polls `dir` until the browser has written `name` whole: the size stands still, and no
// partial file of the download is left beside it.
export async function downloaded(dir, name, readdir, read) {
  const end = Date.now() + 10000;
  let last = -1;
  while (Date.now() < end) {
    const files = readdir(dir);
    if (files.includes(name) && !files.some((f) => f.endsWith(".part") || f.endsWith(".download"))) {
      const bytes = read(`${dir}/${name}`);
      if (bytes.length === last) return bytes;
      last = bytes.length;
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`${name} never came down to ${dir}`);
}
