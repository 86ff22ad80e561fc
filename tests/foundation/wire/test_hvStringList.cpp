/*
 * Checks a list of byte strings whose capacity moves in steps of 20 as items are added and
 * deleted. The tests watch count and capacity together, since an item must survive each change of
 * the array's size. They also cover indices outside the list, searching by content, and use after
 * Clear.
 */
#include "client/foundation/wire/hvStringList.h"

#include <gtest/gtest.h>

TEST(hvStringList, GrowsAndShrinksInStepsOfTwenty)
{
    hvStringList list;
    EXPECT_EQ(list.capacity(), 0);
    EXPECT_EQ(list.growthStep(), 20);
    struct Step {
        int itemsAfter;
        int capacity;
    };
    // n carries on from row to row, so each row adds only the missing items. The 21st item is the
    // first that does not fit in 20, and the capacity goes to 40.
    const Step growth[] = {{1, 20}, {20, 20}, {21, 40}, {40, 40}, {41, 60}};
    int n = 0;
    for (const Step& s : growth) {
        while (n < s.itemsAfter)
            list.Add(QByteArray::number(n++));
        EXPECT_EQ(list.count(), s.itemsAfter);
        EXPECT_EQ(list.capacity(), s.capacity);
    }
    for (int i = 0; i < list.count(); ++i)
        EXPECT_EQ(list[i], QByteArray::number(i));

    hvStringList d;
    for (int i = 0; i < 21; ++i)
        d.Add(QByteArray::number(i));
    ASSERT_EQ(d.capacity(), 40);
    d.Delete(0);
    EXPECT_EQ(d.count(), 20);
    EXPECT_EQ(d.capacity(), 20);
    EXPECT_EQ(d[0], "1");
    EXPECT_EQ(d[19], "20");
    // With 19 items left, one step less would be a capacity of 0, so the array stays at 20.
    d.Delete(19);
    EXPECT_EQ(d.capacity(), 20) << "no shrink while the smaller array could not hold the 19 items";

    hvStringList one;
    one.Add("x");
    one.Delete(0);
    EXPECT_EQ(one.count(), 0);
    EXPECT_EQ(one.capacity(), 0) << "deleting the only item frees the array";
}

TEST(hvStringList, DeleteMovesLaterItemsDown)
{
    hvStringList list;
    for (const char* s : {"a", "b", "c", "d"})
        list.Add(s);
    list.Delete(1);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list[0], "a");
    EXPECT_EQ(list[1], "c");
    EXPECT_EQ(list[2], "d");
    list.Delete(2);
    EXPECT_EQ(list.count(), 2);
    // Invalid indices are ignored.
    list.Delete(-1);
    // After two deletions 2 equals the count, the first index that is no longer valid.
    list.Delete(2);
    list.Delete(1000);
    EXPECT_EQ(list.count(), 2);
    EXPECT_TRUE(list[5].isEmpty());
    EXPECT_TRUE(list[-1].isEmpty());
    hvStringList empty;
    empty.Delete(0);
    EXPECT_EQ(empty.count(), 0);
}

TEST(hvStringList, IndexOfComparesWholeBytes)
{
    hvStringList list;
    EXPECT_EQ(list.IndexOf("a"), -1);
    // The explicit length is needed: built from the literal alone, the item would end at the NUL
    // and equal "ab".
    list.Add(QByteArray("ab\0cd", 5));
    list.Add("ab");
    list.Add(QByteArray("\x01\x02\x03\x04", 4));
    list.Add("ab");
    list.Add(QByteArray());
    EXPECT_EQ(list.IndexOf(QByteArray("ab\0cd", 5)), 0);
    EXPECT_EQ(list.IndexOf("ab"), 1) << "the first equal item";
    EXPECT_EQ(list.IndexOf(QByteArray("ab\0c", 4)), -1) << "a prefix is no match";
    EXPECT_EQ(list.IndexOf("a"), -1);
    EXPECT_EQ(list.IndexOf(QByteArray("\x01\x02\x03\x04", 4)), 2);
    // An empty search value finds the empty item; it is not treated as "not found".
    EXPECT_EQ(list.IndexOf(QByteArray()), 4);
}

TEST(hvStringList, ClearStartsOver)
{
    hvStringList list;
    for (int i = 0; i < 45; ++i)
        list.Add("item");
    list.Clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.capacity(), 0);
    EXPECT_EQ(list.IndexOf("item"), -1);
    list.Add("again");
    EXPECT_EQ(list.capacity(), 20);
    EXPECT_EQ(list[0], "again");
    // ItemRef gives access to the stored item itself, so the assignment is seen by the search that
    // follows.
    list.ItemRef(0) = "changed";
    EXPECT_EQ(list.IndexOf("changed"), 0);
}
