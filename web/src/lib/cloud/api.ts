// The cloud API catalogue bound to the page's cloud client. Views call
// `api.<namespace>.<operation>(...)`; the few calls outside its namespaces are in
// `directApi`.
import { catalogue, directCatalogue } from './catalogue';
import { createApi } from './catalogue/core';
import { cloudClient } from './cloud-client';

export const api = createApi(catalogue, cloudClient.transport);
export const directApi = createApi(directCatalogue, cloudClient.transport);

export type * from './catalogue';
export type { QueryRecord, RouteInfo } from './catalogue/core';
