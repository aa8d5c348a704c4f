# The source folders as layers, from the bottom up, and the folders each may
# use. A folder may use only folders before it in this list; check_layers
# refuses a rule that points up, so the rules themselves cannot form a cycle.
set(layers
  platform profiles macros hid device texts instance state skin focus dialogs pages shell program
  virtualmouse mousectl)

set(allowed_platform     "")
set(allowed_profiles     "platform")
set(allowed_macros       "profiles;platform")
set(allowed_hid          "platform")
set(allowed_device       "hid;macros;profiles;platform")
set(allowed_texts        "platform")
set(allowed_instance     "device;hid;macros;profiles;platform")
set(allowed_state        "instance;texts;device;macros;profiles;platform")
set(allowed_skin         "platform")
set(allowed_focus        "state;instance;texts;device;profiles;platform")
set(allowed_dialogs      "skin;texts;macros;profiles;platform")
set(allowed_pages        "skin;state;texts;device;macros;profiles;platform")
set(allowed_shell        "pages;skin;state;instance;texts;device;profiles;platform")
# The composition root: it builds and wires the parts of every layer.
set(allowed_program      "shell;pages;dialogs;focus;skin;state;instance;texts;device;hid;macros;profiles;platform")
# Programs without a window: the mouse as software, the command-line tool.
set(allowed_virtualmouse "device;hid;macros;profiles;platform")
set(allowed_mousectl     "state;instance;texts;device;hid;macros;profiles;platform")
