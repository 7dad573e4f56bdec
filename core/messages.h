// The numbers of the module's texts in its language files, in file order.
#pragma once

namespace dentaro {

enum MessageNumber : int {
  MsgTitle = 0,       // the configuration menu entry and the dialog's title
  MsgCopySpaces = 1,  // the check box's label
  MsgOk = 2,          // the accept button
  MsgCancel = 3,      // the cancel button
  // The warning when an accepted setting cannot be stored: its first line,
  // the reason (the store could not be opened, or not written), and what
  // the new value does meanwhile.
  MsgNotStored = 4,
  MsgStoreNotOpened = 5,
  MsgStoreNotWritten = 6,
  MsgHoldsForSession = 7,
  // The host hands over records of a layout the module does not know, so
  // it leaves BackSpace and the dialog alone.
  MsgHostUnknown = 8,
  // Why a store could not be opened or written, in the module's words
  // (core/binding.h's Reason).
  MsgNoPermission = 9,
  MsgReadOnly = 10,
  MsgNoSpace = 11,
  MsgTooLarge = 12,
  MsgAFolder = 13,
  MsgNotAFolder = 14,
  MsgSpecialFile = 15,
};

}  // namespace dentaro
