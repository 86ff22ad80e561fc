#pragma once

class InputInjector;

// The one injector remote control plays input through (user-interface thread).
InputInjector& RemoteInputInjector();
