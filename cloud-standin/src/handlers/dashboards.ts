// A dashboard's cards are replaced whole, as the cloud does, and the updated
// dashboard is answered; a dashboard not stored answers 404. Reading, merging
// fields and deleting are the generic store's item routes.
import { objectBody, ok, refuse } from '../http';
import { callerOf, type CallContext, type HandlerTable } from './types';

const DASHBOARDS = '/dashboards';

function updateCards(call: CallContext) {
  const store = call.standin.store(callerOf(call).tenant.id);
  const dashboard = store.get(DASHBOARDS, call.params.dashboardId ?? '') ?? refuse(404, 'No such dashboard.');
  const { cards } = objectBody(call.body);
  if (!Array.isArray(cards) || !cards.every((card) => typeof card === 'object' && card !== null)) {
    refuse(400, 'Give the cards as a list of objects.');
  }
  return ok(store.put(DASHBOARDS, { ...dashboard, cards, updated_at: call.standin.stamp() }));
}

const isObject = (value: unknown) => typeof value === 'object' && value !== null && !Array.isArray(value);

/** A canvas board is kept whole as the dashboard's `cards`: its nodes and edges, each a list of objects. */
function updateCanvas(call: CallContext) {
  const store = call.standin.store(callerOf(call).tenant.id);
  const dashboard = store.get(DASHBOARDS, call.params.dashboardId ?? '') ?? refuse(404, 'No such dashboard.');
  const { nodes, edges } = objectBody(call.body);
  const listOfObjects = (value: unknown) => Array.isArray(value) && value.every(isObject);
  if (!listOfObjects(nodes) || !listOfObjects(edges)) refuse(400, 'Give the nodes and the edges as lists of objects.');
  return ok(store.put(DASHBOARDS, { ...dashboard, cards: { nodes, edges }, updated_at: call.standin.stamp() }));
}

export const dashboardHandlers: HandlerTable = {
  'dashboards.updateCards': { handle: updateCards },
  'dashboards.updateCanvas': { handle: updateCanvas },
};
