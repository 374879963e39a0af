// PNG files on Windows through the Windows Imaging Component, which every Windows since Vista
// ships: the screenshots, the scripted shots and reading them back.
#include <wincodec.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/png_image.h"
#include "platform/shown.h"
#include "platform/win32/win32_text.h"

namespace {

// A COM pointer that releases what it holds.
template <typename T>
class Com {
  public:
    Com() = default;
    ~Com() {
        if (p_) p_->Release();
    }
    // A copy would release the same reference a second time.
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    // For calls that hand back a new reference. It does not release a pointer already held, so
    // pass it only while the Com is still empty.
    T** out() { return &p_; }
    T* operator->() const { return p_; }
    T* get() const { return p_; }

  private:
    T* p_ = nullptr;
};

// COM for this thread, for as long as the image is worked on.
class ComScope {
  public:
    // Only a successful start may be balanced by CoUninitialize. S_FALSE, for a thread already
    // started in this mode, counts as success; a thread already in another mode gives a failure,
    // and its COM is left as it was.
    ComScope() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~ComScope() {
        if (started_) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    bool started_;
};

// Gives only success or failure; both callers turn a failure into E_FAIL.
bool make_factory(Com<IWICImagingFactory>& factory) {
    return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_PPV_ARGS(factory.out())));
}

std::string why(const std::string& doing, const std::string& path, HRESULT result) {
    return "cannot " + doing + " " + shown::name(path) + ": " + win32::error_text(DWORD(result));
}

}  // namespace

bool write_png(const std::string& path, const RgbImage& image, std::string* error) {
    // Declared before the COM pointers so that it is destroyed after them: each must be released
    // before CoUninitialize runs.
    const ComScope com;
    Com<IWICImagingFactory> factory;
    Com<IWICStream> stream;
    Com<IWICBitmapEncoder> encoder;
    Com<IWICBitmapFrameEncode> frame;
    const std::wstring file = win32::wide(path);
    // From here r keeps the first failure: each later step runs only while r is a success, so the
    // message tells of the step that went wrong.
    HRESULT r = make_factory(factory) ? S_OK : E_FAIL;
    if (SUCCEEDED(r)) r = factory->CreateStream(stream.out());
    if (SUCCEEDED(r)) r = stream->InitializeFromFilename(file.c_str(), GENERIC_WRITE);
    if (FAILED(r)) {
        *error = why("write", path, r);
        return false;
    }
    if (SUCCEEDED(r)) r = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out());
    if (SUCCEEDED(r)) r = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
    if (SUCCEEDED(r)) r = encoder->CreateNewFrame(frame.out(), nullptr);
    if (SUCCEEDED(r)) r = frame->Initialize(nullptr);
    if (SUCCEEDED(r)) r = frame->SetSize(UINT(image.width), UINT(image.height));
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (SUCCEEDED(r)) r = frame->SetPixelFormat(&format);
    // SetPixelFormat writes back the format the encoder will really use. Any other than the one
    // asked for would misread the rows built below, so it counts as an error.
    if (SUCCEEDED(r) && format != GUID_WICPixelFormat24bppBGR) r = E_UNEXPECTED;
    // Rows of blue, green, red, each row padded to whole words.
    const UINT stride = UINT(image.width * 3 + 3) & ~3u;
    std::vector<BYTE> rows(std::size_t(stride) * image.height);
    for (int y = 0; y < image.height; ++y) {
        BYTE* out = rows.data() + std::size_t(y) * stride;
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t c = image.at(x, y);
            // A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x123456 is
            // stored as the bytes 56, 34, 12 (hex).
            out[x * 3] = BYTE(c);
            out[x * 3 + 1] = BYTE(c >> 8);
            out[x * 3 + 2] = BYTE(c >> 16);
        }
    }
    if (SUCCEEDED(r))
        r = frame->WritePixels(UINT(image.height), stride, UINT(rows.size()), rows.data());
    // The frame has to be committed before the encoder, whose own commit completes the PNG.
    if (SUCCEEDED(r)) r = frame->Commit();
    if (SUCCEEDED(r)) r = encoder->Commit();
    if (FAILED(r)) {
        *error = why("write", path, r);
        return false;
    }
    return true;
}

// Decodes the first frame, has it converted to the row layout write_png uses, and packs that into
// an RgbImage. On failure it sets the error and returns nothing.
std::optional<RgbImage> read_png(const std::string& path, std::string* error) {
    const ComScope com;
    Com<IWICImagingFactory> factory;
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
    Com<IWICFormatConverter> converter;
    const std::wstring file = win32::wide(path);
    HRESULT r = make_factory(factory) ? S_OK : E_FAIL;
    if (SUCCEEDED(r)) {
        r = factory->CreateDecoderFromFilename(file.c_str(), nullptr, GENERIC_READ,
                                               WICDecodeMetadataCacheOnDemand, decoder.out());
    }
    if (SUCCEEDED(r)) r = decoder->GetFrame(0, frame.out());
    if (SUCCEEDED(r)) r = factory->CreateFormatConverter(converter.out());
    if (SUCCEEDED(r)) {
        // Grey, palette and alpha images all come out as plain 24-bit colour, so the loop below
        // needs to know one layout only.
        r = converter->Initialize(frame.get(), GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone,
                                  nullptr, 0.0, WICBitmapPaletteTypeCustom);
    }
    UINT width = 0, height = 0;
    if (SUCCEEDED(r)) r = converter->GetSize(&width, &height);
    if (SUCCEEDED(r) && (width > 16384 || height > 16384)) r = E_OUTOFMEMORY;
    // Rounds the row up to a multiple of four bytes: a width of 5 takes 15 bytes and gets 16, a
    // width of 4 takes 12 and stays 12.
    const UINT stride = (width * 3 + 3) & ~3u;
    std::vector<BYTE> rows(std::size_t(stride) * height);
    // A null rectangle asks for the whole image.
    if (SUCCEEDED(r)) r = converter->CopyPixels(nullptr, stride, UINT(rows.size()), rows.data());
    if (FAILED(r)) {
        *error = why("read", path, r);
        return std::nullopt;
    }
    RgbImage image{int(width), int(height), {}};
    // The image's own rows have no padding, so y steps by width here and by stride in the buffer.
    image.pixels.resize(std::size_t(width) * height);
    for (UINT y = 0; y < height; ++y) {
        const BYTE* in = rows.data() + std::size_t(y) * stride;
        for (UINT x = 0; x < width; ++x) {
            // The reverse of the packing in write_png: bytes 56, 34, 12 (hex) give 0x123456 again,
            // with the top byte zero.
            image.pixels[std::size_t(y) * width + x] =
                std::uint32_t(in[x * 3 + 2]) << 16 | std::uint32_t(in[x * 3 + 1]) << 8 | in[x * 3];
        }
    }
    return image;
}
