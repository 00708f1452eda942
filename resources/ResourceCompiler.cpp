// Build tool: turns the module's resource files (see README.md) into one C++
// source that defines the module's resource data. Any malformed file stops
// the build with its name and line.
//
//   lv_rescomp OUTPUT.cpp FILE...

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    long number;
    std::string text;
};

struct StringList {
    long number;
    std::vector<Entry> entries;
};

struct Dialog {
    long number;
    std::vector<std::string> kinds;
};

bool gFailed = false;

void Error(const std::string& file, size_t line, const std::string& message)
{
    std::cerr << file;
    if (line > 0) std::cerr << ':' << line;
    std::cerr << ": error: " << message << '\n';
    gFailed = true;
}

bool ReadLines(const std::string& path, std::vector<std::string>* lines)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines->push_back(line);
    }
    return true;
}

bool ValidUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > text.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// Reads a leading resource number (1 to 32767); returns the count of digits.
size_t ReadNumber(const std::string& text, long* number)
{
    size_t digits = 0;
    long value = 0;
    while (digits < text.size() && digits < 6 && text[digits] >= '0' && text[digits] <= '9')
        value = value * 10 + (text[digits++] - '0');
    if (digits == 0 || value < 1 || value > 32767) return 0;
    *number = value;
    return digits;
}

bool Unescape(const std::string& raw, std::string* text, std::string* problem)
{
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            *text += raw[i];
            continue;
        }
        if (++i == raw.size()) {
            *problem = "a backslash ends the line";
            return false;
        }
        switch (raw[i]) {
            case 'n':
                *text += '\n';
                break;
            case 'r':
                *text += '\r';
                break;
            case 't':
                *text += '\t';
                break;
            case 's':
                *text += ' ';
                break;
            case '\\':
                *text += '\\';
                break;
            default:
                *problem = std::string("unknown escape \\") + raw[i];
                return false;
        }
    }
    return true;
}

bool IsBlankOrComment(const std::string& line)
{
    size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}

void ReadStringList(const std::string& path, long number, std::vector<StringList>* lists)
{
    std::vector<std::string> lines;
    if (!ReadLines(path, &lines)) return Error(path, 0, "cannot be read");
    StringList list{number, {}};
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (IsBlankOrComment(line)) continue;
        long entry = 0;
        size_t digits = ReadNumber(line, &entry);
        if (digits == 0) {
            Error(path, i + 1, "expected an entry number from 1 to 32767");
            continue;
        }
        if (digits < line.size() && line[digits] != ' ') {
            Error(path, i + 1, "the entry number must be followed by one blank");
            continue;
        }
        if (!list.entries.empty() && entry <= list.entries.back().number) {
            Error(path, i + 1, "entry numbers must ascend");
            continue;
        }
        if (line.back() == ' ' || line.back() == '\t') {
            Error(path, i + 1, "a blank ends the line; write a final blank as \\s");
            continue;
        }
        std::string text, problem;
        if (!Unescape(digits < line.size() ? line.substr(digits + 1) : "", &text, &problem)) {
            Error(path, i + 1, problem);
            continue;
        }
        if (!ValidUtf8(text)) {
            Error(path, i + 1, "the text is not UTF-8");
            continue;
        }
        list.entries.push_back({entry, text});
    }
    lists->push_back(list);
}

const char* const kItemKinds[] = {"button", "text", "list", "separator"};

void ReadDialog(const std::string& path, long number, std::vector<Dialog>* dialogs)
{
    std::vector<std::string> lines;
    if (!ReadLines(path, &lines)) return Error(path, 0, "cannot be read");
    Dialog dialog{number, {}};
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (IsBlankOrComment(line)) continue;
        std::istringstream fields(line);
        long item = 0;
        std::string kind, extra;
        fields >> item >> kind >> extra;
        if (item != long(dialog.kinds.size()) + 1 || !extra.empty() ||
            std::find(std::begin(kItemKinds), std::end(kItemKinds), kind) == std::end(kItemKinds)) {
            Error(path, i + 1, "expected \"<next item number> button|text|list|separator\"");
            continue;
        }
        dialog.kinds.push_back(kind);
    }
    if (dialog.kinds.empty()) Error(path, 0, "a dialog needs items");
    dialogs->push_back(dialog);
}

std::string Literal(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        }
    }
    return out + "\"";
}

std::string KindConstant(const std::string& kind)
{
    if (kind == "button") return "ResItem_Button";
    if (kind == "text") return "ResItem_Text";
    if (kind == "list") return "ResItem_List";
    return "ResItem_Separator";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: lv_rescomp OUTPUT.cpp FILE...\n";
        return 2;
    }
    std::vector<StringList> lists;
    std::vector<Dialog> dialogs;
    for (int i = 2; i < argc; ++i) {
        const std::string path = argv[i];
        const std::string name = std::filesystem::path(path).filename().string();
        const std::string folder = std::filesystem::path(path).parent_path().filename().string();
        long number = 0;
        const size_t digits = ReadNumber(name, &number);
        if (digits == 0 || name.substr(digits) != ".txt") {
            Error(path, 0, "the file name must be a resource number with \".txt\"");
            continue;
        }
        if (folder == "strings")
            ReadStringList(path, number, &lists);
        else if (folder == "dialogs")
            ReadDialog(path, number, &dialogs);
        else
            Error(path, 0, "resource files live in strings/ or dialogs/");
    }
    auto byNumber = [](const auto& a, const auto& b) { return a.number < b.number; };
    std::sort(lists.begin(), lists.end(), byNumber);
    std::sort(dialogs.begin(), dialogs.end(), byNumber);
    for (size_t i = 1; i < lists.size(); ++i)
        if (lists[i].number == lists[i - 1].number)
            Error("strings/" + std::to_string(lists[i].number) + ".txt", 0, "given twice");
    if (gFailed) return 1;

    std::ostringstream out;
    out << "// Generated from resources/ by lv_rescomp; do not edit.\n\n"
           "#include \"HostResources.h\"\n\nnamespace {\n\n";
    for (const StringList& list : lists) {
        if (list.entries.empty()) continue;
        out << "const ResStringEntry kList" << list.number << "[] = {\n";
        for (const Entry& entry : list.entries)
            out << "    {" << entry.number << ", " << Literal(entry.text) << "},\n";
        out << "};\n\n";
    }
    for (const Dialog& dialog : dialogs) {
        out << "const Int32 kDialog" << dialog.number << "[] = {";
        for (size_t k = 0; k < dialog.kinds.size(); ++k)
            out << (k ? ", " : "") << KindConstant(dialog.kinds[k]);
        out << "};\n\n";
    }
    out << "const ResStringList kLists[] = {\n";
    for (const StringList& list : lists) {
        out << "    {" << list.number << ", ";
        if (list.entries.empty())
            out << "nullptr, 0},\n";
        else
            out << "kList" << list.number << ", " << list.entries.size() << "},\n";
    }
    if (lists.empty()) out << "    {0, nullptr, 0},\n";
    out << "};\n\nconst ResDialog kDialogs[] = {\n";
    for (const Dialog& dialog : dialogs)
        out << "    {" << dialog.number << ", kDialog" << dialog.number << ", "
            << dialog.kinds.size() << "},\n";
    if (dialogs.empty()) out << "    {0, nullptr, 0},\n";
    out << "};\n\n}  // namespace\n\n"
           "extern const ResModuleData gModuleResourceData;\n"
           "const ResModuleData gModuleResourceData = {kLists, "
        << lists.size() << ", kDialogs, " << dialogs.size() << "};\n";

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file) {
        Error(argv[1], 0, "cannot be written");
        return 1;
    }
    return 0;
}
