#include "platform/png_image.h"

#include <dlfcn.h>
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/frame.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

#define BLOXEN_PNG_NUMBER(n) #n
#define BLOXEN_PNG_NAME(dll, so) "libpng" BLOXEN_PNG_NUMBER(dll) ".so." BLOXEN_PNG_NUMBER(so)

// libpng, loaded the first time a picture is written or read: most runs of the game write
// none, and a library loaded at start stays in the window's memory for the whole run.
struct Png {
    decltype(&png_create_write_struct) create_write_struct;
    decltype(&png_create_info_struct) create_info_struct;
    decltype(&png_destroy_write_struct) destroy_write_struct;
    decltype(&png_set_longjmp_fn) set_longjmp_fn;
    decltype(&png_init_io) init_io;
    decltype(&png_set_IHDR) set_IHDR;
    decltype(&png_write_info) write_info;
    decltype(&png_write_row) write_row;
    decltype(&png_write_end) write_end;
    decltype(&png_image_begin_read_from_file) image_begin_read_from_file;
    decltype(&png_image_finish_read) image_finish_read;
    decltype(&png_image_free) image_free;
};

template <typename F>
bool find(void* library, const char* name, F& f) {
    f = reinterpret_cast<F>(::dlsym(library, name));
    return f != nullptr;
}

const Png* load_png() {
    static const Png* const png = []() -> const Png* {
        static constexpr char kName[] =
            BLOXEN_PNG_NAME(PNG_LIBPNG_VER_DLLNUM, PNG_LIBPNG_VER_SONUM);
        void* library = ::dlopen(kName, RTLD_NOW | RTLD_LOCAL);
        if (!library) return nullptr;
        static Png p;
        const bool all =
            find(library, "png_create_write_struct", p.create_write_struct) &&
            find(library, "png_create_info_struct", p.create_info_struct) &&
            find(library, "png_destroy_write_struct", p.destroy_write_struct) &&
            find(library, "png_set_longjmp_fn", p.set_longjmp_fn) &&
            find(library, "png_init_io", p.init_io) && find(library, "png_set_IHDR", p.set_IHDR) &&
            find(library, "png_write_info", p.write_info) &&
            find(library, "png_write_row", p.write_row) &&
            find(library, "png_write_end", p.write_end) &&
            find(library, "png_image_begin_read_from_file", p.image_begin_read_from_file) &&
            find(library, "png_image_finish_read", p.image_finish_read) &&
            find(library, "png_image_free", p.image_free);
        return all ? &p : nullptr;
    }();
    return png;
}

std::string no_library(const char* doing, const std::string& path) {
    return std::string(doing) + " " + path + ": " +
           BLOXEN_PNG_NAME(PNG_LIBPNG_VER_DLLNUM, PNG_LIBPNG_VER_SONUM) + " is not installed";
}

}  // namespace

bool write_png(const std::string& path, const RgbImage& image, std::string* error) {
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const Png* lib = load_png();
    if (!lib) {
        *error = no_library("cannot write", path);
        return false;
    }
    png_structp png = lib->create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? lib->create_info_struct(png) : nullptr;
    if (!info) {
        lib->destroy_write_struct(&png, nullptr);
        *error = "cannot write " + path + ": out of memory";
        return false;
    }
    std::vector<png_byte> row(std::size_t(image.width) * 3);
    if (setjmp(*lib->set_longjmp_fn(png, std::longjmp, sizeof(std::jmp_buf)))) {
        lib->destroy_write_struct(&png, &info);
        *error = "cannot write " + path + ": PNG encoding failed";
        return false;
    }
    lib->init_io(png, f.get());
    lib->set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                  PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                  PNG_FILTER_TYPE_DEFAULT);
    lib->write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t c = image.at(x, y);
            row[std::size_t(x) * 3] = png_byte(c >> 16);
            row[std::size_t(x) * 3 + 1] = png_byte(c >> 8);
            row[std::size_t(x) * 3 + 2] = png_byte(c);
        }
        lib->write_row(png, row.data());
    }
    lib->write_end(png, nullptr);
    lib->destroy_write_struct(&png, &info);
    if (std::fflush(f.get()) != 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::optional<RgbImage> read_png(const std::string& path, std::string* error) {
    const Png* lib = load_png();
    if (!lib) {
        *error = no_library("cannot read", path);
        return std::nullopt;
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!lib->image_begin_read_from_file(&img, path.c_str())) {
        *error = "cannot read " + path + ": " + img.message;
        return std::nullopt;
    }
    img.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(img));
    if (!lib->image_finish_read(&img, nullptr, bytes.data(), 0, nullptr)) {
        *error = "cannot read " + path + ": " + img.message;
        lib->image_free(&img);
        return std::nullopt;
    }
    RgbImage out{int(img.width), int(img.height), {}};
    out.pixels.resize(std::size_t(out.width) * out.height);
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
        out.pixels[i] = std::uint32_t(bytes[i * 3]) << 16 | std::uint32_t(bytes[i * 3 + 1]) << 8 |
                        bytes[i * 3 + 2];
    }
    return out;
}
