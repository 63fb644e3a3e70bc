#pragma once

#include "masters/lookups/CodeListWindow.h"

// TEAOR (product-classification) codes; the item and invoice editors pick codes here.
class Titjsztj : public CodeListWindow {
    Q_OBJECT
public:
    explicit Titjsztj(AppContext &context, QWidget *parent = nullptr);
};
