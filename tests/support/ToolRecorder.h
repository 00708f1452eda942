// Plays the tools a command calls (install it with ScopedToolObserver): each
// call is recorded, and the play of its name (if any) gives its answer; an
// unplayed tool answers 0.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GSGuid.h"
#include "shell/ToolSeam.h"

struct ToolRecorder {
    struct Call {
        std::string name;
        ToolCallInfo info;
        std::vector<API_Guid> elements;  // what the tool was given, as readElements reads it
    };
    std::vector<Call> calls;
    std::map<std::string, std::function<Int32(const ToolCallInfo&)>> plays;
    // Reads the elements a call was given; unset: none are kept.
    std::function<std::vector<API_Guid>(const std::string& name, const ToolCallInfo& info)>
        readElements;

    static Int32 Observe(void* context, const char* name, const ToolCallInfo& info)
    {
        auto* self = static_cast<ToolRecorder*>(context);
        Call call{name, info, {}};
        if (self->readElements) call.elements = self->readElements(call.name, info);
        self->calls.push_back(call);
        auto found = self->plays.find(call.name);
        return found != self->plays.end() ? found->second(info) : 0;
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Call& call : calls) names.push_back(call.name);
        return names;
    }
};
