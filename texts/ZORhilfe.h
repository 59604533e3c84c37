#pragma once

#include "texts/HelpBox.h"

// The German help box: a normal resizable window.
class TZORHelpDeu : public HelpBox
{
    Q_OBJECT

public:
    explicit TZORHelpDeu(QWidget *parent = nullptr);
};
