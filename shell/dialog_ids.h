// Identifiers of the settings dialog (resource 101) and its picture.
#pragma once

const int kConfigDialogId = 101;
const int kDialogPictureId = 110;

// Controls of dialog 101.
const int kOkButton = 1007;
const int kCancelButton = 1009;
const int kHomePageButton = 1000;
const int kExitOnMouseBox = 1036;
const int kAntialiasingBox = 1051;
const int kPictureStatic = 1045;
