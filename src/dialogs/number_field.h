#pragma once

#include <QLineEdit>

namespace halcyrix {

// The look of the form's small fields over the skin: centred, without a
// frame, three characters at most, read-only until made writable and
// without clipboard commands.
void SetUpSkinField(QLineEdit& field);

// A skin field for a number in a range: digits only, and a number typed
// outside the range becomes its nearer end. An empty field stays empty.
class NumberField : public QLineEdit {
public:
    NumberField(int min, int max);

    void SetRange(int min, int max);

private:
    void Clamp();

    int min_;
    int max_;
};

} // namespace halcyrix
