// libcurl, loaded at the first send: a program started without a hall never loads it, and the
// game runs where it is missing. Only its header is needed to build.
#include <curl/curl.h>
#include <dlfcn.h>

#include <mutex>

#include "platform/backends/hall/hall_send.h"

namespace hall_client {

namespace {

// Shorter than the 12 seconds Outbox::settle waits, so a send begun just before the end can still
// time out within that wait.
constexpr long kTimeoutSeconds = 10;

struct Curl {
    bool loaded = false;
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    char* (*easy_escape)(CURL*, const char*, int) = nullptr;
    void (*free)(void*) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
};

// F is deduced from the field passed in, so each symbol is cast to that field's own pointer type.
template <typename F>
bool find(void* lib, const char* name, F& f) {
    f = reinterpret_cast<F>(::dlsym(lib, name));
    return f != nullptr;
}

// Debian's libcurl of either TLS flavour, once; none when neither is installed.
const Curl* curl() {
    static Curl c;
    static std::once_flag once;
    // A failed load is remembered as well: later calls get null without trying the libraries again
    // until the program restarts.
    std::call_once(once, [] {
        void* lib = nullptr;
        for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4"}) {
            if ((lib = ::dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
        }
        if (!lib) return;
        // The && chain stops at the first missing symbol, so global_init runs only once every
        // pointer is set, and loaded also needs it to succeed.
        c.loaded = find(lib, "curl_global_init", c.global_init) &&
                   find(lib, "curl_easy_init", c.easy_init) &&
                   find(lib, "curl_easy_setopt", c.easy_setopt) &&
                   find(lib, "curl_easy_perform", c.easy_perform) &&
                   find(lib, "curl_easy_getinfo", c.easy_getinfo) &&
                   find(lib, "curl_easy_cleanup", c.easy_cleanup) &&
                   find(lib, "curl_easy_strerror", c.easy_strerror) &&
                   find(lib, "curl_easy_escape", c.easy_escape) && find(lib, "curl_free", c.free) &&
                   find(lib, "curl_slist_append", c.slist_append) &&
                   find(lib, "curl_slist_free_all", c.slist_free_all) &&
                   c.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    });
    return c.loaded ? &c : nullptr;
}

// libcurl calls this for each piece of the body. Returning fewer bytes than it was given makes
// easy_perform fail, so a body over 1048576 bytes ends as NotSent and never reaches read_answer.
std::size_t take(char* data, std::size_t size, std::size_t n, void* to) {
    auto* body = static_cast<std::string*>(to);
    // An answer is a few lines; a hall that talks on is cut off.
    if (body->size() + size * n > 1 << 20) return 0;
    body->append(data, size * n);
    return size * n;
}

}  // namespace

// Blocks for the whole transfer, which is why the outbox releases its lock around the call.
// Failures before or during the transfer give NotSent; once a response has arrived in full,
// read_answer decides.
Answer send(const std::string& hall, const std::string& recording, const std::string& name) {
    const Curl* c = curl();
    if (!c) return {Answer::Kind::NotSent, "libcurl is not installed"};
    CURL* easy = c->easy_init();
    if (!easy) return {Answer::Kind::NotSent, "libcurl did not start"};
    std::string url = hall;
    while (!url.empty() && url.back() == '/') url.pop_back();
    url += "/api/games";
    if (!name.empty()) {
        // The name is escaped so that a space or & in it can't break the query. The result belongs
        // to libcurl and goes back through its own free, which accepts null.
        char* escaped = c->easy_escape(easy, name.c_str(), int(name.size()));
        if (escaped) url += std::string("?name=") + escaped;
        c->free(escaped);
    }
    std::string body;
    curl_slist* headers = c->slist_append(nullptr, "Content-Type: text/plain; charset=utf-8");
    c->easy_setopt(easy, CURLOPT_URL, url.c_str());
    c->easy_setopt(easy, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying the text, so the recording must outlive
    // easy_perform. The explicit size below means the text isn't measured up to its first zero
    // byte.
    c->easy_setopt(easy, CURLOPT_POSTFIELDS, recording.data());
    c->easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(recording.size()));
    c->easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    c->easy_setopt(easy, CURLOPT_TIMEOUT, kTimeoutSeconds);
    c->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to name the host being contacted, on top of the check of its
    // chain above.
    c->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    c->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    c->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);  // a thread of its own: no alarm signals
    c->easy_setopt(easy, CURLOPT_USERAGENT, "bloxen/" BLOXEN_VERSION);
    c->easy_setopt(easy, CURLOPT_WRITEFUNCTION, take);
    c->easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    const CURLcode done = c->easy_perform(easy);
    long status = 0;
    c->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // The header list is freed only after the handle that refers to it.
    c->easy_cleanup(easy);
    c->slist_free_all(headers);
    if (done != CURLE_OK) {
        // A timeout counts as offline too, even if the hall was reached but answered too slowly.
        const bool offline = done == CURLE_COULDNT_CONNECT || done == CURLE_COULDNT_RESOLVE_HOST ||
                             done == CURLE_OPERATION_TIMEDOUT;
        return {Answer::Kind::NotSent, offline ? "no network" : c->easy_strerror(done)};
    }
    // An HTTP error status still counts as CURLE_OK here, so a refusal arrives with its body and
    // its reason can be read.
    return read_answer(status, body);
}

}  // namespace hall_client
