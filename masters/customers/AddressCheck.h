#pragma once

#include "masters/customers/CustomerRules.h"

struct AppContext;
class Dataset;
class Dialogs;
class QWidget;

// The warning for an incomplete customer address. It only warns, it never blocks saving
// or choosing the customer. Returns true when the warning was shown.

// Checks the current customer of the customer list (context.fugyfelek); the invoice
// windows call it after a customer was picked.
bool nav_cim_ell(AppContext &context, QWidget *parent = nullptr);

// Checks the current row (or edit buffer) of a customer table.
bool nav_cim_ell(Dialogs &dialogs, QWidget *parent, const Dataset &customer,
                 customers::Wording wording = customers::Wording::Check);
