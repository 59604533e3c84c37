#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace zor::config {

enum class ContactMode { Norm, Inv, No }; // "gwnorm", "gwinv", "gwno"
QString contactModeName(ContactMode m);
std::optional<ContactMode> contactModeFromName(const QString &name); // exact, case-sensitive

// What kontaktbild shows: kontaktoffbild, kontaktonbild, kontaktnobild.
enum class ContactPicture { Off, On, NotUsed };
// What Grenzwertart shows: the "-ohne-" lettering of the design, then the mode's picture.
enum class ModePicture { Initial, Norm, Inv, No };
inline ModePicture modePictureOf(ContactMode mode)
{
    switch (mode) {
    case ContactMode::Inv: return ModePicture::Inv;
    case ContactMode::No: return ModePicture::No;
    case ContactMode::Norm: break;
    }
    return ModePicture::Norm;
}

// The meter's display: four digits, a minus sign in the first; also the thresholds' range.
inline constexpr std::int32_t kDisplayMax = 9999;
inline constexpr std::int32_t kDisplayMin = -1999;
// The lowest display value a scaling point can take: its field has five positions.
inline constexpr std::int32_t kDisplayFieldMin = -9999;
// DP0 … DP4: no decimal point, or that many digits after it.
inline constexpr int kDecimalPointMax = 4;

inline constexpr int kFieldWidth = 5;   // Skalin1 … RelaisOff, Testin1
inline constexpr int kTestoutWidth = 6; // Testout1

// The configuration as the main window's controls hold it. Field texts are exactly the edit
// texts, right-aligned with leading blanks (see padField).
struct Record
{
    QString skalin1 = QStringLiteral("    0");
    QString skalout1 = QStringLiteral("    0");
    QString skalin2 = QStringLiteral("   20");
    QString skalout2 = QStringLiteral(" 2000");
    QString relaisOn = QStringLiteral(" 2000");
    QString relaisOff = QStringLiteral(" 2000");
    QString testin1 = QStringLiteral("   20");
    int rangeIndex = -1;        // item of SelectRange, -1 none
    std::array<bool, 5> dp{};   // DP0 … DP4 checked
    int decimalPoint = 0;       // DecimalPoint: digits after the comma, 4 none
    ContactMode contactMode = ContactMode::Norm;
    bool plusOnly = false;      // polaritaet caption "+" (else "+ / -")
    double rangeFullScale = 0.0;
    QString unitText;           // "mA " / "V "
    QString unitLabel = QStringLiteral("mA"); // caption of Einheit1 … Einheit3
    // Derived by RecomputeScaling.
    double slope = 0.0;
    std::int32_t zeroDisplay = 0;
    std::int32_t fullScaleDisplay = 0;
    QString testout = QStringLiteral("      ");
    ContactPicture contactPicture = ContactPicture::Off;
    ModePicture modePicture = ModePicture::Initial;
};

QString polarityCaption(const Record &r); // "+" or "+ / -"
// Right-aligns a text in a masked field of the given width (longer texts stay whole).
QString padField(const QString &text, int width = kFieldWidth);

// Where the configuration operations report: the message memo Mem and the warning beep.
class Effects
{
public:
    virtual ~Effects() = default;
    virtual void beep() = 0;
    virtual void appendMem(const QString &line) = 0;
    virtual void clearMem() = 0;
};

// Effects nobody sees: for working out values without a window.
class NoEffects : public Effects
{
public:
    void beep() override {}
    void appendMem(const QString &) override {}
    void clearMem() override {}
};

} // namespace zor::config
