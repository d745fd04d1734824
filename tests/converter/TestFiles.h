#pragma once
// Scratch folders and small file helpers for the converter tests.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace converter_test {

class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "eac3to-test-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// CR LF separated lines, without their line ends.
inline std::vector<std::string> crlfLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

inline std::string padded(const std::string& text)
{
    return text + std::string(text.size() < 79 ? 79 - text.size() : 0, ' ') + "\r\n";
}

// A small source file of a kind (its extension, without the dot): the first
// bytes that kind starts with, then zeros. What the stand-in checks before it
// takes a file for what its name says; empty for a kind it does not know.
inline std::string sourceBytes(std::string_view kind)
{
    using namespace std::string_literals;
    const std::string riffGuid = "riff\x2E\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\x00\x00"s;
    const std::string waveGuid = "wave\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A"s;
    const std::pair<std::string_view, std::string> heads[] = {
        {"wav", "RIFF\x24\0\0\0WAVEfmt "s},
        {"w64", riffGuid + std::string(8, '\0') + waveGuid},
        {"mp1", "\xFF\xFF"s},
        {"mp2", "\xFF\xFD"s},
        {"mp3", "\xFF\xFB"s},
        {"mpa", "\xFF\xFD"s},
        {"ac3", "\x0B\x77"s},
        {"dts", "\x7F\xFE\x80\x01"s},
        {"dtshd", "DTSHDHDR"s},
        {"dtsma", "\x7F\xFE\x80\x01"s},
        {"dtshr", "\x7F\xFE\x80\x01"s},
        {"aac", "\xFF\xF1"s},
        {"mlp", "\0\0\0\0\xF8\x72\x6F\xBA"s},
        {"flac", "fLaC"s},
        {"ts", "\x47\x40\x00\x10"s},
        {"m2ts", "\0\0\0\0\x47\x40\x00\x10"s},
        {"mkv", "\x1A\x45\xDF\xA3"s},
        {"vob", "\0\0\x01\xBA"s},
        {"mpg", "\0\0\x01\xBA"s},
    };
    for (const auto& [name, head] : heads)
        if (name == kind)
            return head + std::string(188 - head.size(), '\0');
    return {};
}

// A small source file of the kind its extension names.
inline void writeSource(const std::filesystem::path& path)
{
    const std::string extension = path.extension().string();
    writeFile(path, sourceBytes(std::string_view(extension).substr(extension.empty() ? 0 : 1)));
}

} // namespace converter_test
