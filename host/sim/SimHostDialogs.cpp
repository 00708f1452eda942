#include "SimHostDialogs.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "APIInterface.h"
#include "ElementDatabase.h"
#include "ElementFields.h"
#include "HostSim.h"
#include "SimLibraries.h"
#include "SimParams.h"
#include "SimText.h"

namespace sim {

namespace {

// A four-character variation as its characters, any other as its number.
std::string VariationText(Int32 variation)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>(UInt32(variation) >> shift & 0xFF);
        if (!std::isprint(static_cast<unsigned char>(c))) return std::to_string(variation);
        text += c;
    }
    return text;
}

bool Marked(const Int32& maskField)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&maskField);
    return std::any_of(bytes, bytes + sizeof maskField, [](unsigned char b) { return b != 0; });
}

bool HasSizes(Int32 type)
{
    return type == API_ObjectID || type == API_LampID;
}

// The sizes of objects and lamps are their parameters "A" and "B".
void TakeSizes(const std::vector<PartParam>& params, API_Element* settings)
{
    if (!HasSizes(settings->header.type)) return;
    for (const PartParam& param : params) {
        if (param.type == APIParT_CString || (param.rows != 0 && param.columns != 0)) continue;
        if (param.name == "A") settings->object.sizeA = param.number;
        if (param.name == "B") settings->object.sizeB = param.number;
    }
}

}  // namespace

SettingsAnswer SettingsAnswer::Confirm(Int32 libPartIndex)
{
    SettingsAnswer answer;
    answer.libPartIndex = libPartIndex;
    return answer;
}

SettingsAnswer SettingsAnswer::Cancel()
{
    SettingsAnswer answer;
    answer.kind = Kind::Cancel;
    answer.error = APIERR_CANCEL;
    return answer;
}

SettingsAnswer SettingsAnswer::Error(GSErrCode code)
{
    SettingsAnswer answer;
    answer.kind = Kind::Error;
    answer.error = code;
    return answer;
}

SettingsAnswer& SettingsAnswer::Set(std::string name, double value)
{
    numbers.emplace_back(std::move(name), value);
    return *this;
}

SettingsAnswer& SettingsAnswer::Set(std::string name, const char* text)
{
    texts.emplace_back(std::move(name), text);
    return *this;
}

void HostDialogs::ExpectToolSettings(Int32 type, Int32 variation, SettingsAnswer answer)
{
    script.push_back({APIIo_SettingsDialogID, type, variation, std::move(answer)});
}

void HostDialogs::ExpectObjectSettings(Int32 type, Int32 variation, SettingsAnswer answer)
{
    script.push_back({APIIo_ObjectSettingsID, type, variation, std::move(answer)});
}

std::vector<std::string> HostDialogs::Faults() const
{
    std::vector<std::string> all = faults;
    if (!script.empty())
        all.push_back(std::to_string(script.size()) + " settings dialog answer(s) never used");
    return all;
}

bool HostDialogs::PartDefaults(Int32 libPartIndex, std::vector<PartParam>* params)
{
    Libraries::PartRef part;
    std::string error;
    return host.Libs().PartOfIndex(libPartIndex, &part) && !part.missing &&
           host.Params().PartDefaults(part, params, &error);
}

bool HostDialogs::Edit(const SettingsAnswer& answer, std::vector<PartParam>* params,
                       std::string* problem)
{
    auto find = [&](const std::string& name) -> PartParam* {
        for (PartParam& param : *params)
            if (EqualNoCase(param.name, name)) return &param;
        *problem = "has no parameter " + name;
        return nullptr;
    };
    for (const auto& [name, value] : answer.numbers) {
        PartParam* param = find(name);
        if (param == nullptr) return false;
        if (param->type == APIParT_CString || (param->rows != 0 && param->columns != 0)) {
            *problem = "has no number " + name;
            return false;
        }
        param->number = value;
    }
    for (const auto& [name, text] : answer.texts) {
        PartParam* param = find(name);
        if (param == nullptr) return false;
        if (param->type != APIParT_CString || (param->rows != 0 && param->columns != 0)) {
            *problem = "has no text " + name;
            return false;
        }
        param->text = GS::UniString(text.c_str()).Units();
    }
    return true;
}

bool HostDialogs::Request(UInt32 code, void* par1, GSErrCode* result)
{
    if (code != APIIo_SettingsDialogID && code != APIIo_ObjectSettingsID) return false;
    const bool toolDialog = code == APIIo_SettingsDialogID;
    const std::string operation = toolDialog ? "HostInterface SETD" : "HostInterface OBJS";
    auto answer = [&](const std::string& line, GSErrCode err) {
        host.Log().Add(line + ": " + ResultText(err));
        *result = err;
        return true;
    };
    if (GSErrCode err = host.Failures().Check(operation)) return answer(operation, err);
    if (par1 == nullptr) return answer(operation, APIERR_BADPARS);
    auto* tool = toolDialog ? static_cast<API_ToolBoxItem*>(par1) : nullptr;
    auto* object = toolDialog ? nullptr : static_cast<API_ObjectSettingsPars*>(par1);
    const Int32 type = tool != nullptr ? tool->typeID : object->elemDefaults.header.type;
    const Int32 variation =
        tool != nullptr ? tool->variation : object->elemDefaults.header.variation;
    const std::string line =
        operation + " " + std::to_string(type) + " " + VariationText(variation);

    // What the dialog shows: the tool's defaults, for an object with the
    // preset part when the request marks one.
    API_Element settings;
    std::vector<PartParam> params;
    if (!host.Elements().ToolDefaultsOf(type, variation, &settings, &params))
        return answer(line, APIERR_BADPARS);
    std::string subtypeId;
    if (object != nullptr) {
        subtypeId.assign(object->subtypeID, strnlen(object->subtypeID, sizeof object->subtypeID));
        const Int32* presetIndex = PartIndexOf(object->elemDefaults, type);
        const Int32* presetMark = PartIndexOf(object->elemMask, type);
        Int32* shownIndex = PartIndexOf(settings, type);
        if (presetIndex != nullptr && Marked(*presetMark) && *presetIndex != *shownIndex) {
            if (!PartDefaults(*presetIndex, &params)) return answer(line, APIERR_BADINDEX);
            *shownIndex = *presetIndex;
            TakeSizes(params, &settings);
        }
    }
    Int32* partIndex = PartIndexOf(settings, type);
    SettingsShown seen;
    seen.code = code;
    seen.type = type;
    seen.variation = variation;
    seen.libPartIndex = partIndex != nullptr ? *partIndex : 0;
    seen.a = HasSizes(type) ? settings.object.sizeA : 0.0;
    seen.b = HasSizes(type) ? settings.object.sizeB : 0.0;
    seen.params = params;
    seen.subtypeId = subtypeId;
    seen.selectedCount = host.Elements().Selected().size();
    shown.push_back(std::move(seen));

    auto fault = [&](const std::string& text) {
        faults.push_back(text);
        host.Log().Add("FAULT " + text);
        // The user can always cancel.
        return answer(line, APIERR_CANCEL);
    };
    if (script.empty()) return fault(line + " was not answered");
    const Expectation& next = script.front();
    if (next.code != code || next.type != type || next.variation != variation)
        return fault(line + " was not expected");
    const SettingsAnswer reply = next.answer;
    script.pop_front();
    if (reply.kind != SettingsAnswer::Kind::Confirm) return answer(line, reply.error);

    if (reply.libPartIndex != 0 && (partIndex == nullptr || reply.libPartIndex != *partIndex)) {
        if (partIndex == nullptr || !PartDefaults(reply.libPartIndex, &params))
            return fault(line + " offers no part " + std::to_string(reply.libPartIndex));
        *partIndex = reply.libPartIndex;
    }
    std::string problem;
    if (!Edit(reply, &params, &problem)) return fault(line + " " + problem);
    TakeSizes(params, &settings);
    if (tool != nullptr) {
        host.Elements().SetToolDefaults(settings, params);
    } else {
        GSHandle handle = BuildParamHandle(host.Mem(), params);
        if (handle == nullptr) return answer(line, APIERR_MEMFULL);
        object->elemDefaults = settings;
        object->addPars = reinterpret_cast<API_AddParType**>(handle);
    }
    return answer(line, NoError);
}

}  // namespace sim
