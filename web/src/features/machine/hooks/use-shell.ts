// Whether this page can reach the host; the machine views draw nothing without it.
import { isDesktopShell } from '../../../lib/native';

export const inDesktopShell = (): boolean => isDesktopShell();
