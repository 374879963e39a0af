// DATA.BLS on the page: the game opens it in /scores, a directory in memory, and the page's
// store (web/page.js) keeps it in the browser's storage, shared by every tab of the site.
#pragma once

namespace web_storage {

// Makes /scores the working directory and brings the stored table in, before the game reads.
void open();
// Before a save reads the file: the table as stored now, which another tab may have saved
// since this one read it. Other tabs' saves wait until keep() has stored this one's.
void refresh();
// After a save: the saved file goes to the browser's storage.
void keep();

}  // namespace web_storage
