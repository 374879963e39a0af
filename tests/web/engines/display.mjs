// An X display of the test's own (Xvfb -displayfd) for the engines that want a window, and a
// free loopback port for a driver.
import { spawn } from "node:child_process";
import { createServer } from "node:net";

// -noreset: a server that resets when its last client leaves (a browser's window closed before
// the next opens) refuses the clients that come meanwhile.
export async function startDisplay() {
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-noreset"],
                     { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  const display = await new Promise((resolve, reject) => {
    xvfb.once("error", reject);
    xvfb.once("exit", (code) => reject(new Error(`Xvfb ended (${code}) before it gave a display`)));
    let text = "";
    xvfb.stdio[3].on("data", (d) => {
      text += d;
      if (text.includes("\n")) resolve(":" + text.trim());
    });
  });
  return { display, stop: stopChild(xvfb) };
}

// Ends a process this test started, by its id, once; also when the test itself ends early.
export function stopChild(child) {
  const stop = () => {
    if (child.exitCode === null && child.signalCode === null) child.kill();
  };
  process.once("exit", stop);
  return stop;
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}
