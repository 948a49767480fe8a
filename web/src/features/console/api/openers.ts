// The full views the Console's sections open, asked of the shell.
import { requestNavigation } from '../../../lib/page/navigate';

export const openIntegrationsView = (): void => requestNavigation({ nav: 'integrations' });
export const openAutomationsView = (): void => requestNavigation({ nav: 'automations' });
