#pragma once

#include "masters/lookups/CodeListWindow.h"

// Settlements by postal code; the customer editor picks postal code and settlement here.
class Tvarosok : public CodeListWindow {
    Q_OBJECT
public:
    explicit Tvarosok(AppContext &context, QWidget *parent = nullptr);
};
