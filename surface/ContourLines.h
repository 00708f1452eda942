// The contour-lines object of a terrain.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "terrain/BaseCls.h"

class ContourLineCls : public BaseCls {
public:
    ContourLineCls();
    ~ContourLineCls() override;

    // Collects the placed contour-lines objects of this class's terrain.
    void FindLinkedObjects(bool* found);
    // The settings of the existing contour-lines object, else the defaults.
    bool LoadLinkedSettings(bool* hasContourLine, bool readChoice, Int16* choice);
    // Writes the placed object's "language" parameter.
    void SetLanguageParam();

    // The terrain's contour-lines objects, filled by FindLinkedObjects.
    TQ_List<API_Element> linkedObjects;
};

Int32 CreateContourLines(ContourLineCls& contour, const API_Element& terrain);
void EditContourLineDefaults(ContourLineCls& contour);

// The contour-lines objects' hook in the notification chain (new elements
// the user placed and copies); false ends the chain of the batch.
bool CheckNewContourObjects(void* context, TQ_List<API_Elem_Head>* heads);
