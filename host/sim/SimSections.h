// The sections of the simulated host's library parts. A part of a library
// folder has one section, its parameters ('PARD'), read from its file or
// from what was set for its name; a picture of the module's built-in library
// has its preview ('GIFF'): the picture's file name, a 0 byte, then the
// picture's bytes. Writing a part's parameter section makes its parameters
// the part's defaults from then on; other sections written are kept beside.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "APIParams.h"
#include "SimParams.h"

namespace sim {

class HostSim;
class Memory;
struct Body3D;
struct ElementModel;
// The content of a parameter section ('PARD') with these sizes and parameters.
std::vector<char> ParamSectionOf(Memory& memory, double a, double b,
                                 const std::vector<PartParam>& params);

class SectionService {
public:
    // What writes a section's bytes when they are read: a saved model (some
    // hundred MB for a million points) is kept as the models it was saved
    // from, which share the terrain's surface, rather than as its bytes.
    // Those bodies also tell a reader whether a model changed since the
    // save without the bytes written. It writes them over those it is
    // given, in their room.
    struct MadeBytes {
        // Each body saved, with the model that holds it.
        std::vector<std::pair<std::shared_ptr<const ElementModel>, const Body3D*>> bodies;
        std::function<void(const MadeBytes&, std::vector<char>&)> write;
        void operator()(std::vector<char>& bytes) const { write(*this, bytes); }
    };

private:
    // A section's bytes are shared: a part written again from the sections
    // read off another (a saved model is large) keeps the same bytes, or
    // what makes them.
    struct Stored {
        Int16 subIdent = 0;
        std::shared_ptr<const std::vector<char>> data;
        std::optional<GS::UniString> text;
        std::shared_ptr<const MadeBytes> made;
    };
    // The bytes of a stored section, made when it keeps what makes them.
    std::shared_ptr<const std::vector<char>> BytesOf(const Stored& stored);
    // The bytes made last and what made them, kept until others are made:
    // a part written from them keeps what made them instead. Those that
    // follow take their room where nothing else holds them.
    std::shared_ptr<const MadeBytes> lastMade;
    std::shared_ptr<std::vector<char>> lastBytes;

public:
    explicit SectionService(HostSim& host) : host(host) {}

    // Services behind the table; each first asks the failure injector under
    // its operation's name ("HostGetLibPartSection" ...).
    GSErrCode GetLibPart(API_LibPart* libPart);
    GSErrCode GetSectionList(Int32 libPartIndex, Int32* count, API_LibPartSection*** sections);
    GSErrCode GetSection(Int32 libPartIndex, const API_LibPartSection* section, GSHandle* data,
                         GS::UniString* text);
    GSErrCode UpdateSection(Int32 libPartIndex, const API_LibPartSection* section, GSHandle data,
                            const GS::UniString* text);
    GSErrCode SetUpParamSection(const API_LibPart* libPart, API_AddParType** params, double a,
                                double b, GSHandle* section);
    GSErrCode CreateLibPart(API_LibPart* libPart);
    GSErrCode AddSection(const API_LibPartSection* section, GSHandle data,
                         const GS::UniString* text);
    GSErrCode SaveLibPart(API_LibPart* libPart);
    GSErrCode DeleteLibPart(const IO::Location& location);
    // Answers the overwrite mode ('OWLP'); false for other codes.
    bool Environment(UInt32 code, void* par1, GSErrCode* result);

    // One section of a part the host writes itself: its type, its
    // sub-identifier, its bytes and, for a script, its text.
    struct NewSection {
        UInt32 type = 0;
        Int16 subIdent = 0;
        std::vector<char> data;
        std::optional<GS::UniString> text;
        // Bytes the host holds already, kept as they are in place of data.
        std::shared_ptr<const std::vector<char>> shared;
        // Or what makes them when read.
        std::shared_ptr<const MadeBytes> made;
    };
    // Writes an object part "<name>.gsm" into the library folder (a
    // Windows-style path) with those sections; a parameter section sets the
    // part's parameters. The part's index; 0 when the file cannot be written.
    // The sections' contents are taken over, not copied.
    Int32 WritePart(const std::string& folder, const std::string& name,
                    std::vector<NewSection> sections);
    bool OverwriteMode() const { return overwrite; }

    // The sections written into parts, by part index, as a project file
    // keeps them.
    struct WrittenSection {
        Int32 libPartIndex = 0;
        UInt32 type = 0;
        Int16 subIdent = 0;
        std::vector<char> data;
        std::optional<GS::UniString> text;
    };
    std::vector<WrittenSection> Saved();
    // The bytes of a section written into the part (sub-identifier 0), read
    // in place: a saved model is large. Null when there is none.
    std::shared_ptr<const std::vector<char>> WrittenBytes(Int32 libPartIndex, UInt32 type);
    // What makes that section's bytes when they are read; null when the
    // bytes are kept as they are (a project read from its file).
    std::shared_ptr<const MadeBytes> WrittenMaker(Int32 libPartIndex, UInt32 type) const;
    void Restore(const std::vector<WrittenSection>& sections);
    // Forgets the sections of these parts.
    void Forget(const std::set<Int32>& libPartIndexes);

    // A part of the embedded library as an undo step keeps it: the host
    // keeps that library with the project, so undo takes back what a
    // command wrote into it. Its file, or none, its written sections, the
    // parameters set for its name and its unique identifiers, or none.
    struct PartState {
        std::string path;
        std::optional<std::string> file;
        std::vector<std::pair<UInt32, Stored>> sections;
        std::optional<std::vector<PartParam>> params;
        std::optional<std::pair<std::string, std::string>> uniqueIds;  // own, parent
    };
    PartState StateOf(const std::string& path);
    // Puts the part back as the state holds it; the state is taken over.
    void PutBack(PartState& state);

private:
    // Before a part file at path is written or removed: a part of the
    // embedded library is kept for the running command's undo step.
    void KeepForUndo(const std::string& path);

    // The part's sections: the one its file or the module gives, made into
    // first, then those written, read in place (a saved model is large).
    // False when the index names no part whose definition the host has.
    bool Contents(Int32 libPartIndex, Stored* first,
                  std::vector<std::pair<UInt32, const Stored*>>* sections, std::string* partName);
    GSErrCode Log(const std::string& line, GSErrCode code);
    // Sections from this size on are lent out rather than copied.
    static constexpr size_t kSharedSize = 1 << 16;

    // The part HostCreateLibPart started.
    struct Pending {
        std::string folder;
        std::string name;
        std::vector<NewSection> sections;
        std::string parentId;  // the part it derives from, as created
    };

    HostSim& host;
    std::map<std::pair<Int32, UInt32>, Stored> written;
    std::optional<Pending> pending;
    bool overwrite = false;
};

}  // namespace sim
