// DATA.BLS on the page: the game reads and saves it in memory (web_files.h), and the page's
// store (web/store.js) keeps it in the browser's storage, shared by every tab of the site.
#pragma once

namespace web_storage {

// Brings the stored table in, before the game reads.
void open();
// Before a save reads the table: the table as stored now, which another tab may have saved
// since this one read it. Other tabs' saves wait until keep() has stored this one's.
void refresh();
// After a save: the saved table goes to the browser's storage.
void keep();

}  // namespace web_storage
