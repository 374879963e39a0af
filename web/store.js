"use strict";
// DATA.BLS in the browser's storage (IndexedDB), one copy for every tab of the site, in the
// records the page's earlier file system left, so tables kept by it are read as they are.
// Every failure becomes a line in words for the page, and the game goes on with the table in
// memory: nothing stored is ever replaced by less.
window.bloxenStore = (() => {
  const kDatabase = "/scores";
  const kRecords = "FILE_DATA";
  const kTable = "/scores/DATA.BLS";
  const kPrevious = "/scores/DATA.BLS~";  // the table a load replaced, for its undo
  // The program reads no more of the file than this; a larger one is no table of its own.
  const kMaxBytes = 64 * 1024;
  // Other tabs' saves wait for this one's at most this long.
  const kLockMs = 10000;

  let opening = null;
  let broken = "";  // why nothing is stored, once storage has failed
  const memory = new Map();  // the records while nothing is stored
  let unlock = null;
  const store = {
    kMaxBytes,
    saves: 0,  // saves stored (or kept in memory) since the page loaded
    // Called with the line to show when storage fails.
    onFailure: () => {},
  };

  // A storage error in words: the browser's own texts name its internals.
  function words(error) {
    const name = error && error.name;
    if (name === "QuotaExceededError") return "the browser's storage for this site is full";
    // Chromium's refusal of blocked site data comes as an UnknownError that says so.
    if (name === "SecurityError" || /denied permission/.test(error && error.message)) {
      return "the browser's settings block storage for this site";
    }
    if (name === "AbortError") return "the browser stopped the write";
    if (name === "NoStorage") return "this browser gives the page no storage";
    return "the browser's storage failed";
  }

  function fail(error) {
    if (!broken) {
      broken = words(error);
      store.onFailure(`Scores are not kept: ${broken}. Save DATA.BLS to keep them.`);
    }
  }

  function open() {
    opening ??= new Promise((resolve, reject) => {
      if (typeof indexedDB !== "object" || indexedDB === null) {
        throw Object.assign(new Error("no IndexedDB"), { name: "NoStorage" });
      }
      const request = indexedDB.open(kDatabase, 21);
      request.onupgradeneeded = () => {
        const db = request.result;
        if (!db.objectStoreNames.contains(kRecords)) {
          db.createObjectStore(kRecords).createIndex("timestamp", "timestamp", { unique: false });
        }
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
      request.onblocked = () => reject(Object.assign(new Error("blocked"), { name: "AbortError" }));
    });
    return opening;
  }

  // One transaction over the records; settles when the browser has finished it, whichever
  // way: complete, error or abort.
  async function records(mode, work) {
    const db = await open();
    return new Promise((resolve, reject) => {
      const transaction = db.transaction(kRecords, mode);
      let result;
      transaction.oncomplete = () => resolve(result);
      // The failing request's error, else the transaction's; an abort may name neither.
      const failed = (e) => reject((e.target && e.target.error) || transaction.error ||
        Object.assign(new Error("aborted"), { name: "AbortError" }));
      transaction.onerror = failed;
      transaction.onabort = failed;
      try {
        work(transaction.objectStore(kRecords), (value) => { result = value; });
      } catch (error) {
        reject(error);
        try { transaction.abort(); } catch { /* already ended */ }
      }
    });
  }

  function bytesOf(record) {
    const bytes = record && record.contents;
    return bytes instanceof Uint8Array && bytes.length ? bytes.subarray(0, kMaxBytes) : null;
  }

  // The records under `keys`, as bytes or null.
  async function get(keys) {
    if (broken) return keys.map((k) => memory.get(k) || null);
    try {
      return await records("readonly", (records, done) => {
        const found = [];
        keys.forEach((key, i) => {
          records.get(key).onsuccess = (e) => {
            found[i] = bytesOf(e.target.result);
            if (i === keys.length - 1) done(found);
          };
        });
      });
    } catch (error) {
      fail(error);
      return keys.map((k) => memory.get(k) || null);
    }
  }

  // Writes every key of `changes` (bytes, or null to remove) in one transaction. Rejects,
  // leaving what was stored, when the browser refuses; without storage the page keeps them.
  async function set(changes) {
    if (!broken) {
      await records("readwrite", (records) => {
        for (const [key, bytes] of Object.entries(changes)) {
          if (bytes) {
            records.put({ timestamp: new Date(), mode: 0o100644, contents: bytes }, key);
          } else {
            records.delete(key);
          }
        }
      });
    }
    for (const [key, bytes] of Object.entries(changes)) {
      if (bytes) memory.set(key, bytes); else memory.delete(key);
    }
  }

  // Taken from before a save reads the table to after it has been stored, so two tabs
  // saving at once save one after the other. Every host has it, Web Locks or not: a record of
  // the database names the tab holding it and until when, taken in a transaction of its own
  // (the browser runs one such at a time across tabs); a tab that finds it held tries again
  // when the holder says it is free, or soon. A tab gone while it held it holds it no longer
  // than kLockMs.
  const kLock = "/scores/DATA.BLS.lock";
  const me = Math.random().toString(36).slice(2);
  const freed = typeof BroadcastChannel === "function" ? new BroadcastChannel("bloxen DATA.BLS") : null;
  async function lock() {
    if (broken) return;
    for (;;) {
      try {
        const taken = await records("readwrite", (records, done) => {
          records.get(kLock).onsuccess = (e) => {
            const held = e.target.result;
            if (held && held.owner !== me && held.until > Date.now()) return done(false);
            records.put({ owner: me, until: Date.now() + kLockMs }, kLock);
            done(true);
          };
        });
        if (taken) break;
      } catch (error) {
        return fail(error);
      }
      await new Promise((retry) => {
        const timer = setTimeout(retry, 50);
        if (freed) freed.onmessage = () => { clearTimeout(timer); retry(); };
      });
    }
    unlock = () => {
      records("readwrite", (records) => {
        records.get(kLock).onsuccess = (e) => {
          if (e.target.result && e.target.result.owner === me) records.delete(kLock);
        };
      }).then(() => freed && freed.postMessage(0), () => {});
    };
  }

  let first = null;
  // The stored table for a start: read once ahead for the first, while the program loads.
  store.read = () => {
    const bytes = first || get([kTable]).then(([table]) => table);
    first = null;
    return bytes;
  };
  store.readAhead = () => { first = store.read(); };
  store.refresh = async () => {
    await lock();
    return (await get([kTable]))[0];
  };
  store.keep = async (bytes) => {
    try {
      if (bytes) await set({ [kTable]: bytes.subarray(0, kMaxBytes) });
    } catch (error) {
      fail(error);
      if (bytes) memory.set(kTable, bytes);
    } finally {
      if (unlock) unlock();
      unlock = null;
      ++store.saves;
    }
  };
  // A table brought in: stored with the one it replaces kept for undo. Rejects with the
  // reason in words and leaves both as they were.
  store.bringIn = async (bytes) => {
    const [old] = await get([kTable]);
    try {
      await set({ [kTable]: bytes, [kPrevious]: old });
    } catch (error) {
      throw new Error(words(error));
    }
  };
  store.previous = async () => (await get([kPrevious]))[0];
  store.undo = async () => {
    const [previous] = await get([kPrevious]);
    try {
      await set({ [kTable]: previous, [kPrevious]: null });
    } catch (error) {
      throw new Error(words(error));
    }
  };
  return store;
})();
