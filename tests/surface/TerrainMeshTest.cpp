#include "surface/TerrainMesh.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

API_Elem_Head Head(Int32 type)
{
    API_Elem_Head head;
    std::memset(&head, 0, sizeof head);
    head.type = type;
    std::memset(&head.guid, 0x5A, sizeof head.guid);
    return head;
}

TEST(MakeNeigForElementTest, KindAndInIndexFollowTheElementType)
{
    struct Row {
        Int32 type;
        Int32 kind;
        bool inIndex;
    };
    // Both ends of the table, the types without index and the gaps' neighbours.
    const Row rows[] = {{1, 1, true},   {2, 5, false},    {4, 10, false}, {5, 12, false},
                        {6, 13, true},  {18, 38, true},   {19, 40, true}, {24, 50, true},
                        {26, 53, true}, {29, 55, true},   {30, 77, true}, {35, 84, true},
                        {37, 97, true}, {44, 117, false}, {45, 122, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        const API_Elem_Head head = Head(row.type);
        API_Neig neig;
        std::memset(&neig, 0xFF, sizeof neig);
        ASSERT_TRUE(MakeNeigForElement(neig, head));
        EXPECT_EQ(neig.kind, row.kind);
        EXPECT_EQ(neig.inIndex, row.inIndex);
        EXPECT_EQ(std::memcmp(&neig.guid, &head.guid, sizeof head.guid), 0);
        EXPECT_EQ(neig.index, 0);
        EXPECT_EQ(neig.subIndex, 0);
    }
}

TEST(MakeNeigForElementTest, TypesWithoutANeigKindAreRefused)
{
    for (Int32 type : {0, 27, 28, 36, 46, -1}) {
        SCOPED_TRACE(type);
        API_Neig neig;
        std::memset(&neig, 0xFF, sizeof neig);
        EXPECT_FALSE(MakeNeigForElement(neig, Head(type)));
        EXPECT_EQ(neig.kind, 0);  // cleared, not left as it was
    }
}

}  // namespace
