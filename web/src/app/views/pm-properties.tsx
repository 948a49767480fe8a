import { PropertiesView } from '../../features/business/components/properties-view';

export default function PmProperties() {
  return <PropertiesView />;
}
