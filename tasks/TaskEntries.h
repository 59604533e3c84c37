#pragma once

// The text entries the task sequence shows (the bilingual text table's numbers); for the
// sequence's own sources only.
namespace zor::tasks::entry {

enum Entry {
    AbbruchCaption = 300,
    NochmalCaption = 303,
    FertigCaption = 306,
    QuestionCalibrate = 309,
    QuestionWrite = 312,
    QuestionRead = 318,
    ReadingFrom = 321,
    ReadDevice = 324,
    TaskCalibrateWrite = 327,
    TaskWrite = 330,
    ConnectionOk = 339,
    DataOk = 342,
    ReceiveError = 345,
    TransmissionError = 348,
    NoInterfaceAt = 351,
    ReadTakenOver = 354,
    RoundingErrors = 357,
    WriteSucceeded = 360,
    AdjustOffset = 363,
    WaitForReading = 366,
    ConfirmWithEnter = 369,
    CalibrationSucceeded = 372,
    AdjustGain = 375,
    Reprogram = 378,
    Initialise = 381,
    WriteConfiguration = 384,
    WriteDataTo = 387,
    CalibratingOffset = 390,
    CalibratingGain = 393,
    ConfigurationReceived = 396,
    KalPanCaption = 402,
    InputError = 150,
};

} // namespace zor::tasks::entry
