#pragma once
// How a native dialog ended, as the popups package reports it.
namespace eng::sdk {

enum class MessageState { OK, YES, NO, RATED, REMIND, DECLINED, CLOSED };

const char* MessageStateName(MessageState s);

}  // namespace eng::sdk
