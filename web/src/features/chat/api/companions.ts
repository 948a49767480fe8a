// The companion list as the stream reads it at every open.
import { api } from '../../../lib/cloud/api';

export const fetchCompanionList = (): Promise<unknown> => api.helpers.list<unknown>();
