// Drops a companion's conversation context in the cloud.
import { directApi } from '../../../lib/cloud/api';

export const startFresh = (helperId: string): Promise<unknown> => directApi.freshStart.start(helperId);
