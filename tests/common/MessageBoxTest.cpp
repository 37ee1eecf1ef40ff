/*
 * Checks that scripted answers are used up in order and that a nested script takes over only until
 * its scope ends.
 */
#include "tests/support/MessageBoxAnswerer.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

TEST(MessageBoxSeam, TestsAnswerBoxesInOrderAndRestoreTheHandler)
{
    {
        MessageBoxAnswerer answers({wxYES, wxNO});
        EXPECT_EQ(MessageBox::Show("Save?", "Question", wxYES_NO), wxYES);
        EXPECT_EQ(MessageBox::Show("Really?", "Question", wxYES_NO), wxNO);
        // Both scripted answers are used up, and an unscripted wxOK box gets wxOK.
        EXPECT_EQ(MessageBox::Show("Done", "Message", wxOK), wxOK);
        ASSERT_EQ(answers.Shown().size(), 3u);
        EXPECT_EQ(answers.Shown()[1].message, "Really?");
        {
            MessageBoxAnswerer inner({wxCANCEL});
            EXPECT_EQ(MessageBox::Show("x", "y", wxOK), wxCANCEL);
        }
        EXPECT_EQ(MessageBox::Show("back", "outer", wxOK), wxOK);
        EXPECT_EQ(answers.Shown().size(), 4u);
    }
}
