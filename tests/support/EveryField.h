#pragma once
// The checks every dialog's numeric fields share, for a dialog of type D editing a Record and
// run by the fixture's own runner (which gives it the job, tool or folders it needs): a value
// the user leaves alone comes back from OK as it was, and a number typed with letters is refused
// by the field's name with the dialog kept open.
#include "tests/support/DialogDriver.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/RecordFields.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace EveryField {

// Runs a dialog of type D on the record with the actions inside its modal run; returns the result.
template <class D, class Record>
using Runner = std::function<int(Record&, const std::function<void(D&)>&)>;

// A field and the message that refuses it.
template <class D>
using Refusals = std::vector<std::pair<wxTextCtrl* D::*, std::string>>;

// OK pressed on the record without a field touched: it must close and give the record back to
// the last bit.
template <class D, class Record>
void ExpectUnchangedByOk(const Runner<D, Record>& run, const Record& shown)
{
    SCOPED_TRACE(typeid(D).name());
    MessageBoxAnswerer answers;
    Record record = shown;
    EXPECT_EQ(run(record, [](D& d) { Press(d, wxID_OK); }), wxID_OK);
    for (const auto& box : answers.Shown()) ADD_FAILURE() << "refused: " << box.message;
    EXPECT_EQ(ExactFields(record), ExactFields(shown));
}

// Each field in turn gets the text typed key by key over its own, in one run of the dialog:
// every key must reach the field, and OK must say the field's message under "Invalid Entry" and
// keep the dialog open. The field's text is then put back for the next; the record must come
// out as it was.
template <class D, class Record>
void ExpectRefused(const Runner<D, Record>& run, const Record& shown, const std::string& typed,
                   const Refusals<D>& fields)
{
    SCOPED_TRACE(typeid(D).name());
    MessageBoxAnswerer answers;
    Record record = shown;
    const int result = run(record, [&](D& d) {
        for (const auto& [field, message] : fields) {
            SCOPED_TRACE(message);
            wxTextCtrl* const text = d.*field;
            const std::string before = text->GetValue().utf8_string();
            const size_t shownBefore = answers.Shown().size();
            TypeKeys(text, typed);
            EXPECT_EQ(text->GetValue().utf8_string(), typed);
            Press(d, wxID_OK);
            EXPECT_TRUE(d.IsModal());
            ASSERT_EQ(answers.Shown().size(), shownBefore + 1);
            EXPECT_EQ(answers.Shown().back().message, message);
            EXPECT_EQ(answers.Shown().back().caption, "Invalid Entry");
            TypeKeys(text, before);
        }
    });
    EXPECT_EQ(result, kLeftOpen);
    EXPECT_EQ(ExactFields(record), ExactFields(shown));
}

}  // namespace EveryField
