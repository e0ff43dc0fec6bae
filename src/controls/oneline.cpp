#include "controls/oneline.h"

#include <QLineEdit>
#include <QValidator>
#include <algorithm>

namespace controls {

namespace {

// The breaks that end a line of pasted text. A vertical tab or a form feed breaks no line
// of the catalog, and a stored name may hold one: it is shown and kept whole.
bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default: return false;
    }
}

// Every edit of the field passes through here with the cursor after what was just put in.
// The text before the edit held no break, so the first break is in the new part: the new
// part is cut there. Text set as a whole is cut at its first break.
class OneLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        const auto at = std::find_if(input.cbegin(), input.cend(), isLineBreak);
        if (at == input.cend())
            return Acceptable;
        const int cut = int(at - input.cbegin());
        if (cut < pos) {
            input.remove(cut, pos - cut);
            pos = cut;
        }
        // A break after the cursor can only come with text set as a whole.
        if (const auto rest = std::find_if(input.cbegin() + cut, input.cend(), isLineBreak);
            rest != input.cend())
            input.truncate(int(rest - input.cbegin()));
        pos = std::min(pos, int(input.size()));
        return Acceptable;
    }
};

} // namespace

void keepOnOneLine(QLineEdit* edit) {
    edit->setValidator(new OneLineValidator(edit));
}

} // namespace controls
