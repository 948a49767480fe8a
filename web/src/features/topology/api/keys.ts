// Every query key of the board, in one place.
import { HELPERS_KEY } from '../../../lib/cloud/helpers';

export const topologyKeys = {
  helpers: HELPERS_KEY,
} as const;
