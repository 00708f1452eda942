/*
 * Turns the plain text of a library part into a LibPartFile, refusing a malformed line instead of
 * guessing at it. LoadLibPartFile checks the file's size, reads its bytes, hands them to
 * ParseLibPartFile and then compares the part's name with the file's. ParseLibPartFile goes line
 * by line: SplitLine makes tokens, and the first token and the current state choose whether
 * ParseHeader, ParseParam or a short inline branch takes them. The helpers return false and set a
 * problem text, to which the loop adds the line number. A failed read leaves the caller an empty
 * part, never a half-filled one.
 */
#include "LibPartFiles.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "APIAddon.h"
#include "FileSystem.h"
#include "GSString.h"
#include "SimText.h"

namespace sim {

namespace {

// Bounds that keep a damaged file from asking for huge blocks.
constexpr size_t kMaxParams = 32767;  // the records number them in 16 bits
// Bounds each array dimension and also their product, so a short type word cannot ask for a huge
// number of cells.
constexpr Int32 kMaxCells = 65536;
constexpr size_t kMaxTextUnits = API_ParamTextUnits - 1;
constexpr size_t kMaxPartNameUnits = 255;
constexpr size_t kMaxParamNameBytes = sizeof(API_AddParType::name) - 1;
// 4 << 20 is 4194304 bytes; LoadLibPartFile compares it with the file's size before reading any of
// the contents.
constexpr std::uintmax_t kMaxFileBytes = 4 << 20;

// Decides how a value is checked. Number, Whole and Flag are all parsed and stored as doubles;
// Whole refuses fractions and Flag takes 0 or 1. Text must be quoted, and None takes no values and
// no dimensions.
enum class ValueKind { Number, Whole, Flag, Text, None };

struct TypeName {
    const char* word;
    Int32 typeID;
    ValueKind kind;
};

constexpr TypeName kTypes[] = {
    {"integer", APIParT_Integer, ValueKind::Whole},  {"length", APIParT_Length, ValueKind::Number},
    {"angle", APIParT_Angle, ValueKind::Number},     {"real", APIParT_RealNum, ValueKind::Number},
    {"linetype", APIParT_LineTyp, ValueKind::Whole}, {"material", APIParT_Mater, ValueKind::Whole},
    {"fill", APIParT_FillPat, ValueKind::Whole},     {"pen", APIParT_PenCol, ValueKind::Whole},
    {"string", APIParT_CString, ValueKind::Text},    {"boolean", APIParT_Boolean, ValueKind::Flag},
    {"title", APIParT_Title, ValueKind::None},
};

// The quoted mark survives the removal of the quotes, so a text reading end is not taken for the
// keyword, and an empty text still counts as a token.
struct Token {
    std::string text;
    bool quoted = false;
};

// Splits a line at blanks; a quoted token keeps its blanks and may escape
// '"' and '\' with a backslash. False on an unterminated quote, a bad escape
// or a control character.
bool SplitLine(std::string_view line, std::vector<Token>* tokens, std::string* problem)
{
    // The caller reuses one vector for all lines, so the tokens of the line before must go first.
    tokens->clear();
    size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        // The one successful way out. A blank line would give no tokens, which is why
        // ParseLibPartFile skips such lines before it looks at tokens[0].
        if (i == line.size()) return true;
        Token token;
        if (line[i] == '"') {
            token.quoted = true;
            ++i;
            while (true) {
                if (i == line.size()) {
                    *problem = "unterminated text";
                    return false;
                }
                const char c = line[i++];
                if (c == '"') break;
                // Without the cast, bytes above 0x7F would be negative where char is signed, and
                // UTF-8 text would be refused as control characters.
                if (static_cast<unsigned char>(c) < 0x20) {
                    *problem = "control character in a text";
                    return false;
                }
                if (c == '\\') {
                    // The length is tested first, so a backslash ending the line is refused
                    // without reading past it.
                    if (i == line.size() || (line[i] != '"' && line[i] != '\\')) {
                        *problem = "unknown escape in a text";
                        return false;
                    }
                    token.text += line[i++];
                } else {
                    token.text += c;
                }
            }
            // Two texts written against each other, or a word glued to a closing quote, are an
            // error rather than two tokens.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                *problem = "no blank after a text";
                return false;
            }
        } else {
            // A quote inside a bare word is an ordinary character. A tab ends the word here,
            // before the control character test could refuse it.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                if (static_cast<unsigned char>(line[i]) < 0x20) {
                    *problem = "control character";
                    return false;
                }
                token.text += line[i++];
            }
        }
        tokens->push_back(std::move(token));
    }
}

bool IsParamName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxParamNameBytes) return false;
    // The cast matters: the character functions are undefined for negative values, which bytes
    // above 0x7F can become.
    if (std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

bool ParseCount(std::string_view text, Int32* count)
{
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, *count);
    // Overflow shows in ec and trailing characters in stop, so "4x" fails. The count may have been
    // written even when the result is false.
    return ec == std::errc() && stop == end && *count >= 1 && *count <= kMaxCells;
}

// "real" or "real[4,3]".
bool ParseType(const std::string& word, const TypeName** type, Int32* rows, Int32* columns,
               std::string* problem)
{
    // Without a bracket open is npos, and substr then gives the whole word as the base type.
    const size_t open = word.find('[');
    const std::string base = word.substr(0, open);
    const auto found = std::find_if(std::begin(kTypes), std::end(kTypes),
                                    [&](const TypeName& t) { return base == t.word; });
    if (found == std::end(kTypes)) {
        *problem = "unknown type \"" + base + "\"";
        return false;
    }
    *type = found;
    *rows = *columns = 0;
    // Zero rows mark a scalar from here on. "real[1,1]" is therefore still an array, with one
    // cell, since ParseCount refuses zero.
    if (open == std::string::npos) return true;
    const size_t comma = word.find(',', open);
    // For "real[4,3]" the bracket is at 4, the comma at 6 and the size is 9: substr(5, 1) gives
    // "4" and substr(7, 1) gives "3". The test for the closing bracket must come before the
    // counts, as it keeps size - comma - 2 from wrapping below zero.
    if (comma == std::string::npos || word.back() != ']' || found->kind == ValueKind::None ||
        !ParseCount(std::string_view(word).substr(open + 1, comma - open - 1), rows) ||
        !ParseCount(std::string_view(word).substr(comma + 1, word.size() - comma - 2), columns)) {
        *problem = "bad array dimensions \"" + word + "\"";
        return false;
    }
    // Widened first: two dimensions of 65536 pass ParseCount, but their product, 4294967296, does
    // not fit 32 bits.
    if (Int64(*rows) * *columns > kMaxCells) {
        *problem = "array too large";
        return false;
    }
    return true;
}

bool ParseNumber(const Token& token, ValueKind kind, double* value)
{
    if (token.quoted || token.text.empty()) return false;
    const char* begin = token.text.data();
    const char* end = begin + token.text.size();
    // from_chars accepts a minus sign but no plus sign, so a plus is stepped over.
    if (*begin == '+') ++begin;
    auto [stop, ec] = std::from_chars(begin, end, *value);
    // from_chars also reads "inf" and "nan", which the finite test turns away.
    if (ec != std::errc() || stop != end || !std::isfinite(*value)) return false;
    // The value counts, not its spelling: "3.0" and "1e3" are whole, "2.5" is not.
    if (kind == ValueKind::Whole) return *value == std::trunc(*value);
    if (kind == ValueKind::Flag) return *value == 0.0 || *value == 1.0;
    return true;
}

// Fills param as it goes, so after a failure it may hold part of the line; the caller drops it
// then.
bool ParseParam(const std::vector<Token>& tokens, PartParam* param, std::string* problem)
{
    if (tokens.size() < 3 || tokens[1].quoted || tokens[2].quoted) {
        *problem = "a parameter needs a name, a type and its values";
        return false;
    }
    param->name = tokens[1].text;
    if (!IsParamName(param->name)) {
        *problem = "bad parameter name \"" + param->name + "\"";
        return false;
    }
    const TypeName* type = nullptr;
    if (!ParseType(tokens[2].text, &type, &param->rows, &param->columns, problem)) return false;
    param->type = type->typeID;

    // A title wants 0 values, "real" wants 1 and "real[4,3]" wants 12.
    const size_t wanted = type->kind == ValueKind::None ? 0
                          : param->rows == 0            ? 1
                                                        : size_t(param->rows) * param->columns;
    const size_t given = tokens.size() - 3;
    if (given != wanted) {
        *problem = param->name + ": " + std::to_string(wanted) + " values expected, " +
                   std::to_string(given) + " given";
        return false;
    }
    for (size_t i = 3; i < tokens.size(); ++i) {
        if (type->kind == ValueKind::Text) {
            if (!tokens[i].quoted) {
                *problem = param->name + ": texts are written in quotes";
                return false;
            }
            // The limit is in UTF-16 units, not bytes. SplitLine has refused zero bytes, so
            // c_str() does not cut the text short.
            const std::u16string units = GS::UniString(tokens[i].text.c_str()).Units();
            if (units.size() > kMaxTextUnits) {
                *problem = param->name + ": text longer than 255 units";
                return false;
            }
            param->texts.push_back(units);
        } else {
            double value = 0.0;
            if (!ParseNumber(tokens[i], type->kind, &value)) {
                *problem = param->name + ": bad value \"" + tokens[i].text + "\"";
                return false;
            }
            param->numbers.push_back(value);
        }
    }
    // A scalar keeps its value apart from the array cells.
    if (param->rows == 0 && !param->texts.empty()) {
        param->text = param->texts.front();
        param->texts.clear();
    }
    if (param->rows == 0 && !param->numbers.empty()) {
        param->number = param->numbers.front();
        param->numbers.clear();
    }
    return true;
}

bool ParseHeader(const std::vector<Token>& tokens, LibPartFile* part, std::string* problem)
{
    if (tokens.size() != 3 || tokens[0].text != "libpart" || tokens[0].quoted ||
        !tokens[1].quoted || tokens[2].quoted) {
        *problem = "the file starts with: libpart \"<name>\" object|picture";
        return false;
    }
    part->name = tokens[1].text;
    const size_t units = GS::UniString(part->name.c_str()).GetLength();
    // Counted in UTF-16 units after conversion, so 1 to 255 units pass whatever their length in
    // bytes.
    if (units == 0 || units > kMaxPartNameUnits) {
        *problem = "bad library part name";
        return false;
    }
    if (tokens[2].text == "object") {
        part->typeId = APILib_ObjectID;
    } else if (tokens[2].text == "picture") {
        part->typeId = APILib_PictureID;
    } else {
        *problem = "unknown part type \"" + tokens[2].text + "\"";
        return false;
    }
    return true;
}

}  // namespace

bool ParseLibPartFile(std::string_view text, LibPartFile* part, std::string* error)
{
    *part = LibPartFile();
    // Moves forward only: the first line with content must be the header, and after "end" just
    // blank lines and comments may follow.
    enum { Header, Params, Done } state = Header;
    std::vector<Token> tokens;
    std::string problem;
    size_t lineNumber = 0;
    for (size_t start = 0; start < text.size();) {
        size_t stop = text.find('\n', start);
        if (stop == std::string_view::npos) stop = text.size();
        std::string_view line = text.substr(start, stop - start);
        // A last line without a line break has stop at the text's size, so start passes it and the
        // loop ends.
        start = stop + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        const size_t first = line.find_first_not_of(" \t");
        // Skipped lines are already counted, so reported numbers match the file. A '#' further
        // along a line is ordinary text.
        if (first == std::string_view::npos || line[first] == '#') continue;

        bool ok = SplitLine(line, &tokens, &problem);
        if (ok) {
            if (state == Header) {
                ok = ParseHeader(tokens, part, &problem);
                state = Params;
            } else if (state == Done) {
                ok = false;
                problem = "text after \"end\"";
            } else if (tokens[0].text == "end" && !tokens[0].quoted) {
                // The problem is set whether or not the line is good; it is read only when ok is
                // false.
                ok = tokens.size() == 1;
                problem = "\"end\" stands alone";
                state = Done;
            } else if (tokens[0].text == "param" && !tokens[0].quoted) {
                PartParam param;
                ok = ParseParam(tokens, &param, &problem);
                if (ok && part->params.size() == kMaxParams) {
                    ok = false;
                    problem = "too many parameters";
                }
                // Names differing only in case count as the same parameter. Each new one is
                // compared with all before it, so the cost grows with the square of their number.
                if (ok && std::any_of(part->params.begin(), part->params.end(),
                                      [&](const PartParam& known) {
                                          return EqualNoCase(known.name, param.name);
                                      })) {
                    ok = false;
                    problem = "parameter \"" + param.name + "\" given twice";
                }
                if (ok) part->params.push_back(std::move(param));
            } else if (tokens[0].text == "ids" && !tokens[0].quoted) {
                ok = tokens.size() == 3 && tokens[1].quoted && tokens[2].quoted &&
                     tokens[1].text.size() < 128 && tokens[2].text.size() < 128;
                problem = "\"ids\" takes the own and the parent identifier, quoted";
                if (ok) {
                    part->ownId = tokens[1].text;
                    part->parentId = tokens[2].text;
                }
            } else if (tokens[0].text == "desc" && !tokens[0].quoted) {
                // Belongs to the parameter read last, so its place in the file matters; a second
                // one replaces the first.
                ok = tokens.size() == 2 && tokens[1].quoted && !part->params.empty();
                problem = "\"desc\" takes one quoted text after a parameter";
                if (ok) {
                    std::u16string units = GS::UniString(tokens[1].text.c_str()).Units();
                    ok = units.size() < 512;
                    if (ok) part->params.back().description = std::move(units);
                }
            } else {
                ok = false;
                problem = "expected \"param\" or \"end\"";
            }
        }
        if (!ok) {
            *part = LibPartFile();
            *error = "line " + std::to_string(lineNumber) + ": " + problem;
            return false;
        }
    }
    // Reached when the text runs out early. A file cut off after a complete line is caught here by
    // its missing "end".
    if (state != Done) {
        *part = LibPartFile();
        *error = state == Header ? "empty file" : "no \"end\"";
        return false;
    }
    return true;
}

bool LoadLibPartFile(FileSystem& files, const std::string& path, LibPartFile* part,
                     std::string* error)
{
    *part = LibPartFile();
    const GS::UniString location(path.c_str());
    std::uintmax_t size = 0;
    if (!files.FileSize(location, &size)) {
        *error = "no such file";
        return false;
    }
    if (size > kMaxFileBytes) {
        *error = "file too large";
        return false;
    }
    std::string text;
    if (!files.FileBytes(location, &text)) {
        *error = "file cannot be read";
        return false;
    }
    if (!ParseLibPartFile(text, part, error)) return false;

    // Without a backslash npos + 1 wraps to 0, so the name starts at the path's beginning.
    // "Parts\Door.v2.gsm" gives "Door.v2"; a dot before nameStart belongs to a folder and is
    // ignored.
    const size_t nameStart = path.find_last_of('\\') + 1;
    const size_t dot = path.rfind('.');
    const std::string stem =
        path.substr(nameStart, dot == std::string::npos || dot < nameStart ? std::string::npos
                                                                           : dot - nameStart);
    // Compared exactly, case included. The message quotes part->name, so it must be built before
    // the part is cleared.
    if (part->name != stem) {
        *error = "the file holds the part \"" + part->name + "\"";
        *part = LibPartFile();
        return false;
    }
    return true;
}

}  // namespace sim
