/*
 * Follows a request path to its real place on disk, links resolved, and compares that with the
 * site's folder.
 */
#include "hall/site_files.h"

namespace hall {

bool inside_site(const std::filesystem::path& site_real, const std::string& url_path) {
    // relative_path drops the leading slash; an absolute right side would replace site_real.
    std::filesystem::path file = site_real / std::filesystem::path(url_path).relative_path();
    if (url_path.empty() || url_path.back() == '/') file /= "index.html";
    std::error_code ec;
    std::filesystem::path real = std::filesystem::canonical(file, ec);
    if (ec) return true;  // nothing there: the server answers 404 itself
    // Compared by whole parts: /srv/site2 is not inside /srv/site.
    auto [end, at] = std::mismatch(site_real.begin(), site_real.end(), real.begin(), real.end());
    return end == site_real.end();
}

}  // namespace hall
