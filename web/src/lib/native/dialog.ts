// The host's native file dialogs.
import { invokeNative } from './native-call';

/** One entry of a dialog's type list: its caption and the extensions it shows, without dots. */
export interface DialogFilter {
  readonly name: string;
  readonly extensions: readonly string[];
}

export interface OpenDialogOptions {
  readonly multiple: boolean;
  readonly filters: readonly DialogFilter[];
  /** The chooser's caption; the host's own when left out. */
  readonly title?: string;
}

/**
 * The open dialog: the chosen path (one file), the chosen paths (`multiple`),
 * or null when the user cancelled it. Outside the desktop shell it rejects.
 */
export const openFileDialog = (options: OpenDialogOptions) =>
  invokeNative<string | string[] | null>('plugin:dialog|open', {
    multiple: options.multiple,
    filters: options.filters,
    title: options.title,
  });
