#pragma once

#include "texts/HelpBox.h"

// The English help box: a fixed dialog whose button has the focus, so Enter closes it.
class TZORHelpEng : public HelpBox
{
    Q_OBJECT

public:
    explicit TZORHelpEng(QWidget *parent = nullptr);
};
