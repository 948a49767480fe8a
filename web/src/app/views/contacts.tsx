import { ContactsView } from '../../features/business/components/contacts-view';

export default function Contacts() {
  return <ContactsView />;
}
