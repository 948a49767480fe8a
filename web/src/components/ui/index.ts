// The interface's own controls. Views build forms from these, never from bare inputs.
export { Button, type ButtonProps } from './button';
export { Field, type FieldProps } from './field';
