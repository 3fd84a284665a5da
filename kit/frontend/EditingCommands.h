#pragma once
// Console commands for editing the field that has the keyboard as a rider's fingers do
// on a phone keyboard, beyond `type` (which enters its text in one go, like a paste):
//   keys TEXT        each character as its own key press, so a field that formats as
//                    the rider types (a phone number in groups) sees every step
//   delete [N]       the delete key N times (1 when left out)
//   caret N|end      puts the caret N characters (UTF-16 units) into the text, or at its end
//   caret            tells where the caret is: "N" or "N-M" for a selection

namespace kit {

class Driver;

void registerEditingCommands(Driver& driver);

}  // namespace kit
