// Every query key of the business views, in one place.
export const businessKeys = {
  properties: ['pm', 'properties'],
  property: (id: string) => ['pm', 'property', id],
  contacts: (search: string, type: string) => ['pm', 'contacts', search, type],
  contactCounts: ['pm', 'contact-counts'],
  contactDetail: (type: string, id: string) => ['pm', 'contact', type, id],
  leases: ['pm', 'leases'],
  workOrders: ['pm', 'work-orders'],
  workOrder: (id: string) => ['pm', 'work-order', id],
  financials: (month: string) => ['pm', 'financials', month],
  dashboard: ['pm', 'dashboard'],
} as const;

/**
 * The business views load when shown and keep what they read until they close:
 * no background refresh, no retry (a failure is shown at once), and nothing kept
 * after the view is gone.
 */
export const viewLifetime = {
  staleTime: Infinity,
  gcTime: 0,
  retry: false,
  refetchOnWindowFocus: false,
  refetchOnReconnect: false,
} as const;
