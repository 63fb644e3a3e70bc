#pragma once

#include <QString>

class Dataset;

// The caption the user sees for a field of a dataset: the label of its box or the title of
// its grid column, given by the control the user types into. Messages about the field's
// value name it so; the column name where no caption was given. Kept on the dataset.
namespace fieldcaption {

void set(Dataset &dataset, const QString &field, const QString &caption);
QString of(const Dataset &dataset, const QString &field);

} // namespace fieldcaption
