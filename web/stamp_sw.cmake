# Writes the service worker for the site in SITE: the digest of every file it keeps (FILES,
# comma-separated) and, from them, the version that names its cache.
# cmake -DSITE=dir -DFILES=a,b -DTEMPLATE=sw.js -DOUT=dir/sw.js -P stamp_sw.cmake
string(REPLACE "," ";" files "${FILES}")
set(BLOXEN_SITE_FILES "")
set(sums "")
foreach(name IN LISTS files)
    file(SHA256 "${SITE}/${name}" sum)
    # The first 64 bits: enough to tell two builds apart, and the worker stays small.
    string(SUBSTRING "${sum}" 0 16 sum)
    string(APPEND BLOXEN_SITE_FILES "\"${name}\":\"${sum}\",")
    string(APPEND sums "${sum}")
endforeach()
string(SHA256 BLOXEN_SITE_VERSION "${sums}")
string(SUBSTRING "${BLOXEN_SITE_VERSION}" 0 16 BLOXEN_SITE_VERSION)
configure_file("${TEMPLATE}" "${OUT}" @ONLY)
