// Build tool: turns the module's resource files (see README.md) into one C++
// source that defines the module's resource data. Any malformed file stops
// the build with its name and line. Files in a folder named "embedded" (or
// every file of such a folder given itself) are carried as they are.
//
//   lv_rescomp OUTPUT.cpp FILE-OR-FOLDER...

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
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

struct Item {
    std::string kind;
    unsigned flags = 0;
    long rect[4] = {0, 0, 0, 0};
    double minValue = 0;
    double maxValue = 0;
    long maxLength = 0;
    long group = 0;
    long image = 0;
    long page = 0;
    double value = 0;
    bool hasText = false;
    std::string text;
    std::vector<std::string> help;  // tooltips by language, entry 1 first
};

struct Dialog {
    long number = 0;
    long width = 0;
    long height = 0;
    std::vector<Item> items;
};

struct EmbeddedFile {
    std::string name;
    std::vector<unsigned char> bytes;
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

struct KindInfo {
    const char* name;
    const char* constant;
    const char* keys;  // the keys the kind accepts besides rect, value, text, hidden, disabled
};

const KindInfo kItemKinds[] = {
    {"button", "ResItem_Button", "image"},
    {"text", "ResItem_Text", ""},  // static text, the older name
    {"static", "ResItem_Text", ""},
    {"list", "ResItem_List", ""},
    {"separator", "ResItem_Separator", ""},
    {"group", "ResItem_Group", ""},
    {"icon", "ResItem_Icon", "image"},
    {"picture", "ResItem_Picture", "image"},
    {"check", "ResItem_Check", "image"},
    {"radio", "ResItem_Radio", "image group"},
    {"popup", "ResItem_Popup", ""},
    {"intedit", "ResItem_IntEdit", "min max"},
    {"realedit", "ResItem_RealEdit", "min max"},
    {"lengthedit", "ResItem_LengthEdit", "min max"},
    {"angleedit", "ResItem_AngleEdit", "min max"},
    {"textedit", "ResItem_TextEdit", "maxlen"},
    {"useritem", "ResItem_UserItem", ""},
    {"usercontrol", "ResItem_UserControl", ""},
    {"tab", "ResItem_Tab", "page"},
};

const KindInfo* FindKind(const std::string& name)
{
    for (const KindInfo& kind : kItemKinds)
        if (name == kind.name) return &kind;
    return nullptr;
}

// Splits a layout line at blanks; a double-quoted part keeps its blanks.
bool SplitFields(const std::string& line, std::vector<std::string>* fields)
{
    std::string field;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            field += c;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any) fields->push_back(field);
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any) fields->push_back(field);
    return !quoted;
}

bool ParseLong(const std::string& text, long* value)
{
    if (text.empty() || text.size() > 10) return false;
    char* end = nullptr;
    *value = std::strtol(text.c_str(), &end, 10);
    return end == text.c_str() + text.size();
}

bool ParseDouble(const std::string& text, double* value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(*value);
}

bool AcceptsKey(const KindInfo& kind, const std::string& key)
{
    std::istringstream keys(kind.keys);
    std::string accepted;
    while (keys >> accepted)
        if (accepted == key) return true;
    return false;
}

// Help entries of an item: one per language.
constexpr size_t kHelpEntries = 7;

// One "key=value" or flag word of an item line; false with a reason otherwise.
bool ReadItemField(const KindInfo& kind, const std::string& field, Item* item, std::string* problem)
{
    if (field == "hidden" || field == "disabled") {
        item->flags |= field == "hidden" ? 1u : 2u;
        return true;
    }
    const size_t equals = field.find('=');
    if (equals == std::string::npos) {
        *problem = "unknown word \"" + field + "\"";
        return false;
    }
    const std::string key = field.substr(0, equals), value = field.substr(equals + 1);
    if (key == "text") {
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
            *problem = "text= takes a text in double quotes";
            return false;
        }
        item->hasText = true;
        if (!Unescape(value.substr(1, value.size() - 2), &item->text, problem)) return false;
        if (!ValidUtf8(item->text)) {
            *problem = "the text is not UTF-8";
            return false;
        }
        return true;
    }
    if (key == "rect") {
        std::istringstream parts(value);
        std::string part;
        for (int i = 0; i < 4; ++i) {
            if (!std::getline(parts, part, ',') || !ParseLong(part, &item->rect[i]) ||
                item->rect[i] < 0 || item->rect[i] > 32767) {
                *problem = "rect= takes x,y,width,height";
                return false;
            }
        }
        if (std::getline(parts, part, ',')) {
            *problem = "rect= takes x,y,width,height";
            return false;
        }
        return true;
    }
    if (key == "help") {
        std::string text;
        if (value.size() < 2 || value.front() != '"' || value.back() != '"' ||
            !Unescape(value.substr(1, value.size() - 2), &text, problem) || !ValidUtf8(text)) {
            if (problem->empty()) *problem = "help= takes a UTF-8 text in double quotes";
            return false;
        }
        if (item->help.size() == kHelpEntries) {
            *problem = "an item has at most " + std::to_string(kHelpEntries) + " help= texts";
            return false;
        }
        item->help.push_back(text);
        return true;
    }
    if (key == "value") {
        if (!ParseDouble(value, &item->value)) {
            *problem = "value= takes a number";
            return false;
        }
        return true;
    }
    if (!AcceptsKey(kind, key)) {
        *problem = "a " + std::string(kind.name) + " takes no " + key + "=";
        return false;
    }
    if (key == "min" || key == "max") {
        double number = 0;
        if (!ParseDouble(value, &number)) {
            *problem = key + "= takes a number";
            return false;
        }
        (key == "min" ? item->minValue : item->maxValue) = number;
        item->flags |= key == "min" ? 4u : 8u;
        return true;
    }
    long number = 0;
    if (!ParseLong(value, &number) || number < 0 || number > (key == "maxlen" ? 65535 : 32767)) {
        *problem = key + "= takes a whole number";
        return false;
    }
    if (key == "maxlen") item->maxLength = number;
    if (key == "group") item->group = number;
    if (key == "image") item->image = number;
    if (key == "page") item->page = number;
    return true;
}

void ReadDialog(const std::string& path, long number, std::vector<Dialog>* dialogs)
{
    std::vector<std::string> lines;
    if (!ReadLines(path, &lines)) return Error(path, 0, "cannot be read");
    Dialog dialog;
    dialog.number = number;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (IsBlankOrComment(line)) continue;
        std::vector<std::string> fields;
        if (!SplitFields(line, &fields)) {
            Error(path, i + 1, "a quote is not closed");
            continue;
        }
        if (fields[0] == "size") {
            if (fields.size() != 3 || !dialog.items.empty() || dialog.width != 0 ||
                !ParseLong(fields[1], &dialog.width) || !ParseLong(fields[2], &dialog.height) ||
                dialog.width <= 0 || dialog.height <= 0 || dialog.width > 32767 ||
                dialog.height > 32767)
                Error(path, i + 1, "expected \"size <width> <height>\" once, before the items");
            continue;
        }
        long itemNumber = 0;
        const KindInfo* kind = fields.size() >= 2 ? FindKind(fields[1]) : nullptr;
        if (!ParseLong(fields[0], &itemNumber) || itemNumber != long(dialog.items.size()) + 1 ||
            kind == nullptr) {
            Error(path, i + 1, "expected \"<next item number> <kind> [key=value ...]\"");
            continue;
        }
        Item item;
        item.kind = kind->constant;
        std::string problem;
        bool good = true;
        for (size_t f = 2; f < fields.size() && good; ++f)
            good = ReadItemField(*kind, fields[f], &item, &problem);
        if (good && (item.flags & 12u) == 12u && item.minValue > item.maxValue) {
            good = false;
            problem = "min= is above max=";
        }
        if (good && item.kind == std::string("ResItem_Tab") && item.page == 0) {
            good = false;
            problem = "a tab needs page=<layout>";
        }
        if (!good) Error(path, i + 1, problem);
        // One text stands for every language until the item is translated.
        if (item.help.size() == 1) item.help.resize(kHelpEntries, item.help.front());
        dialog.items.push_back(item);
    }
    if (dialog.items.empty()) Error(path, 0, "a dialog needs items");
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

std::string Number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The image numbers the code shows itself: one a line, # for comments.
void ReadImages(const std::string& path, std::vector<long>* images)
{
    std::vector<std::string> lines;
    if (!ReadLines(path, &lines)) {
        Error(path, 0, "cannot be read");
        return;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty() || lines[i][0] == '#') continue;
        long number = 0;
        if (ReadNumber(lines[i], &number) != lines[i].size() || number < 1 || number > 32767)
            Error(path, i + 1, "an image number from 1 to 32767");
        else
            images->push_back(number);
    }
}

void ReadEmbedded(const std::filesystem::path& path, std::vector<EmbeddedFile>* files)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error(path.string(), 0, "cannot be read");
    EmbeddedFile file;
    file.name = path.filename().string();
    file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (file.bytes.empty() || file.bytes.size() > 0x7FFFFFFF)
        return Error(path.string(), 0, "an embedded file must hold 1 byte to 2 GB");
    files->push_back(std::move(file));
}

void WriteBytes(std::ostringstream& out, const std::vector<unsigned char>& bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X,", bytes[i]);
        out << (i % 16 == 0 ? "\n    " : "") << hex;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: lv_rescomp OUTPUT.cpp FILE-OR-FOLDER...\n";
        return 2;
    }
    std::vector<StringList> lists;
    std::vector<Dialog> dialogs;
    std::vector<EmbeddedFile> files;
    std::vector<long> images;
    for (int i = 2; i < argc; ++i) {
        const std::string path = argv[i];
        const std::string name = std::filesystem::path(path).filename().string();
        const std::string folder = std::filesystem::path(path).parent_path().filename().string();
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            if (name != "embedded") {
                Error(path, 0, "only the folder \"embedded\" is given whole");
                continue;
            }
            std::vector<std::filesystem::path> found;
            for (const auto& entry : std::filesystem::directory_iterator(path, error))
                if (entry.is_regular_file()) found.push_back(entry.path());
            for (const std::filesystem::path& file : found) ReadEmbedded(file, &files);
            continue;
        }
        if (folder == "embedded") {
            ReadEmbedded(path, &files);
            continue;
        }
        if (name == "images.txt") {
            ReadImages(path, &images);
            continue;
        }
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
    for (size_t i = 1; i < dialogs.size(); ++i)
        if (dialogs[i].number == dialogs[i - 1].number)
            Error("dialogs/" + std::to_string(dialogs[i].number) + ".txt", 0, "given twice");
    std::sort(files.begin(), files.end(),
              [](const EmbeddedFile& a, const EmbeddedFile& b) { return a.name < b.name; });
    for (size_t i = 1; i < files.size(); ++i)
        if (files[i].name == files[i - 1].name) Error(files[i].name, 0, "embedded twice");
    for (const Dialog& dialog : dialogs)
        for (const Item& item : dialog.items)
            if (item.image > 0) images.push_back(item.image);
    std::sort(images.begin(), images.end());
    images.erase(std::unique(images.begin(), images.end()), images.end());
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
        for (size_t i = 0; i < dialog.items.size(); ++i) {
            if (dialog.items[i].help.empty()) continue;
            out << "const char* const kHelp" << dialog.number << "_" << i + 1 << "[] = {";
            for (const std::string& text : dialog.items[i].help) out << Literal(text) << ", ";
            out << "};\n";
        }
        out << "const ResItem kDialog" << dialog.number << "[] = {\n";
        for (size_t i = 0; i < dialog.items.size(); ++i) {
            const Item& item = dialog.items[i];
            const std::string help = item.help.empty() ? std::string("nullptr, 0")
                                                       : "kHelp" + std::to_string(dialog.number) +
                                                             "_" + std::to_string(i + 1) + ", " +
                                                             std::to_string(item.help.size());
            out << "    {" << item.kind << ", " << item.flags << "u, " << item.rect[0] << ", "
                << item.rect[1] << ", " << item.rect[2] << ", " << item.rect[3] << ", "
                << Number(item.minValue) << ", " << Number(item.maxValue) << ", " << item.maxLength
                << ", " << item.group << ", " << item.image << ", " << item.page << ", "
                << Number(item.value) << ", "
                << (item.hasText ? Literal(item.text) : std::string("nullptr")) << ", " << help
                << "},\n";
        }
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
        out << "    {" << dialog.number << ", " << dialog.width << ", " << dialog.height
            << ", kDialog" << dialog.number << ", " << dialog.items.size() << "},\n";
    if (dialogs.empty()) out << "    {0, 0, 0, nullptr, 0},\n";
    out << "};\n\n";
    for (size_t i = 0; i < files.size(); ++i) {
        out << "const unsigned char kFile" << i << "[] = {";
        WriteBytes(out, files[i].bytes);
        out << "\n};\n\n";
    }
    out << "const ResFile kFiles[] = {\n";
    for (size_t i = 0; i < files.size(); ++i)
        out << "    {" << Literal(files[i].name) << ", kFile" << i << ", " << files[i].bytes.size()
            << "u},\n";
    if (files.empty()) out << "    {nullptr, nullptr, 0},\n";
    out << "};\n\nconst Int32 kImages[] = {";
    for (long image : images) out << image << ", ";
    if (images.empty()) out << "0";
    out << "};\n\n}  // namespace\n\n"
           "extern const ResModuleData gModuleResourceData;\n"
           "const ResModuleData gModuleResourceData = {kLists, "
        << lists.size() << ", kDialogs, " << dialogs.size() << ", kFiles, " << files.size()
        << ", kImages, " << images.size() << "};\n";

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file) {
        Error(argv[1], 0, "cannot be written");
        return 1;
    }
    return 0;
}
