// The interface's own controls. Views build forms from these, never from bare inputs.
export { Button, type ButtonProps } from './button';
export { Card, type CardProps } from './card';
export { Field, type FieldProps } from './field';
export { SecretField, type SecretFieldProps } from './secret-field';
export { GlowButton, type GlowButtonProps } from './glow-button';
export { GlyphButton, type GlyphButtonProps } from './glyph-button';
export { glassPane, PaneField, TextInput, type PaneFieldProps, type TextInputProps } from './text-input';
export { HUE_GRADIENT, HueSlider, type HueSliderProps } from './hue-slider';
export { ModalFrame, type ModalFrameProps } from './modal-frame';
