// Whether this page runs in the desktop shell, where the machine's services start.
import { isDesktopShell } from '../../../lib/native';

export const inDesktopShell = (): boolean => isDesktopShell();
