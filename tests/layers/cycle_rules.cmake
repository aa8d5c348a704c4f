# Rules that let two layers use each other: the layer check must refuse
# them before it looks at a single file.
set(layers platform device)
set(allowed_platform "device")
set(allowed_device   "platform")
